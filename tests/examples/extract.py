#!/usr/bin/env python3
"""The toolbox's Scilab examples as a user finds them: every ```scilab block
of README.md and every <programlisting role="example"> of the help pages
(help/en_US/*.xml), each as it stands.

An example that cannot run on the virtual device and on a JACK server alone
says why in a line of its own: `// needs: a microphone`. Its reason is the
text after "needs:" (several such lines are joined with "; ").

  extract.py examples ROOT OUTDIR   writes OUTDIR/NAME.sce for each example and
                                    prints one line per example:
                                    NAME <tab> WHERE <tab> NEEDS (empty: runs)
  extract.py install README         prints the Scilab lines of the README's
                                    installation (the ```scilab block of its
                                    section "Installing with ATOMS"), as written
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

DOCBOOK = "{http://docbook.org/ns/docbook}"
NEEDS = re.compile(r"^\s*//\s*needs:\s*(.*?)\s*$", re.MULTILINE)
INSTALL_SECTION = "Installing with ATOMS"


class Example:
    def __init__(self, name, where, code):
        self.name = name
        self.where = where
        self.code = code.strip("\n") + "\n"
        self.needs = "; ".join(reason for reason in NEEDS.findall(code) if reason)


def slug(text):
    """The heading's first words, 12 characters or a few more."""
    words = re.sub(r"[^a-z0-9]+", " ", text.lower()).split()
    kept = []
    while words and len("-".join(kept)) < 12:
        kept.append(words.pop(0))
    return "-".join(kept)


def readme_blocks(path):
    """(section heading, line number, code) of every ```scilab block."""
    blocks = []
    section = "top"
    code = None
    with open(path, encoding="utf-8") as readme:
        for number, line in enumerate(readme, 1):
            if code is None:
                heading = re.match(r"^#+\s+(.*?)\s*$", line)
                if heading:
                    section = heading.group(1)
                elif re.match(r"^```\s*scilab\s*$", line):
                    code, start = [], number
            elif re.match(r"^```\s*$", line):
                blocks.append((section, start, "".join(code)))
                code = None
            else:
                code.append(line)
    if code is not None:
        sys.exit("%s: the ```scilab block of line %d has no end" % (path, start))
    return blocks


def readme_examples(path):
    examples = []
    count = {}
    for section, line, code in readme_blocks(path):
        name = "README-" + slug(section)
        count[name] = count.get(name, 0) + 1
        if count[name] > 1:
            name += "-%d" % count[name]
        examples.append(Example(name, "README.md:%d (%s)" % (line, section), code))
    return examples


def page_examples(path):
    """A page's examples; where a page has several, each is named after its
    section's title (and numbered where a section has several)."""
    page = os.path.splitext(os.path.basename(path))[0]
    found = []
    for section in ElementTree.parse(path).iter(DOCBOOK + "refsection"):
        title = section.findtext(DOCBOOK + "title") or ""
        listings = [listing for listing in section.findall(DOCBOOK + "programlisting")
                    if listing.get("role") == "example"]
        for k, listing in enumerate(listings, 1):
            found.append((title if len(listings) == 1 else "%s %d" % (title, k), "".join(listing.itertext())))
    everywhere = [listing for listing in ElementTree.parse(path).iter(DOCBOOK + "programlisting")
                  if listing.get("role") == "example"]
    if len(everywhere) != len(found):
        sys.exit("%s: an example outside a refsection of its own" % path)
    where = "help/en_US/%s.xml" % page
    if len(found) == 1:
        return [Example(page, where, found[0][1])]
    return [Example("%s-%s" % (page, slug(title)), "%s (%s)" % (where, title), code) for title, code in found]


def all_examples(root):
    examples = readme_examples(os.path.join(root, "README.md"))
    help_dir = os.path.join(root, "help", "en_US")
    for page in sorted(os.listdir(help_dir)):
        if page.endswith(".xml") and not page.startswith("master"):
            examples.extend(page_examples(os.path.join(help_dir, page)))
    return examples


def install_lines(readme):
    blocks = [code for section, line, code in readme_blocks(readme) if section == INSTALL_SECTION]
    if not blocks:
        sys.exit("%s: no ```scilab block in the section \"%s\"" % (readme, INSTALL_SECTION))
    return [line for line in blocks[0].splitlines() if line.strip() and not NEEDS.match(line)]


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "examples":
        root, out = sys.argv[2], sys.argv[3]
        os.makedirs(out, exist_ok=True)
        for example in all_examples(root):
            with open(os.path.join(out, example.name + ".sce"), "w", encoding="utf-8") as f:
                f.write(example.code)
            print("%s\t%s\t%s" % (example.name, example.where, example.needs))
    elif len(sys.argv) == 3 and sys.argv[1] == "install":
        for line in install_lines(sys.argv[2]):
            print(line)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
