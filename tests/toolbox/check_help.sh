#!/usr/bin/env bash
# Checks the help pages: every page is well-formed XML whose refentry id is
# its file name (Scilab's help builder links pages by that id), every
# command and function of the toolbox has a page, the guide (sono.xml) is
# there and every other page links to it, and every link names a page.
#   usage: check_help.sh TOOLBOX_ROOT
set -u
root=$1
status=0
pages=()
for page in "$root"/help/en_US/*.xml; do
    # The master documents that the help builder reads are no pages.
    case $(basename "$page") in master_help.xml | master.xml) ;; *) pages+=("$page") ;; esac
done
for page in "${pages[@]}"; do
    if ! xmllint --noout "$page"; then
        status=1
        continue
    fi
    id=$(xmllint --xpath 'string(/*[local-name()="refentry"]/@*[local-name()="id"])' "$page")
    if [ "$id" != "$(basename "$page" .xml)" ]; then
        echo "$page: refentry id is '$id', not the file's name"
        status=1
    fi
done
[ -f "$root/help/en_US/sono.xml" ] || { echo "no guide page help/en_US/sono.xml"; status=1; }
xpath_links='//*[local-name()="link"][not(@type)]/@*[local-name()="linkend"]'
for page in "${pages[@]}"; do
    links=$(xmllint --xpath "$xpath_links" "$page" 2>/dev/null | sed 's/[^"]*"\([^"]*\)"/\1\n/g')
    if [ "$(basename "$page")" != sono.xml ] && ! grep -qx sono <<<"$links"; then
        echo "$page: no link to the guide (<link linkend=\"sono\">sono</link>)"
        status=1
    fi
    for target in $links; do
        [ -f "$root/help/en_US/$target.xml" ] || { echo "$page: a link to $target, which has no page"; status=1; }
    done
done
for name in $("$(dirname "$0")/command_names.sh" "$root"); do
    [ -f "$root/help/en_US/$name.xml" ] || { echo "no help page for $name"; status=1; }
done
for sci in "$root"/macros/*.sci; do
    name=$(basename "$sci" .sci)
    # An overload (%TYPE_p, ...) is told on the page of what makes its type.
    case $name in *_format | %*) continue ;; esac
    [ -f "$root/help/en_US/$name.xml" ] || { echo "no help page for $name"; status=1; }
done
echo "help: ${#pages[@]} pages checked"
exit $status
