#!/usr/bin/env bash
# Runs a command in a /dev/shm of its own (a fresh tmpfs in a private mount
# namespace), where the JACK servers that tests start keep their registry:
# another run's servers, and the entries that a killed server leaves, stay
# out of sight, and everything goes away with the command. Needs root, or
# unprivileged user namespaces (Debian 12's default); without either, the
# command runs on the system's /dev/shm, with a note saying so.
#   usage: private_shm.sh COMMAND [ARGUMENT ...]
set -u
if [ "${SONO_PRIVATE_SHM:-}" = 1 ]; then
    exec "$@"
fi
export SONO_PRIVATE_SHM=1
mount_and_run='mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"'
# Each way is tried in full first: a namespace can be allowed where a mount
# in it is not (a container without the capability).
for way in "unshare -m --propagation private" "unshare -r -m --propagation private"; do
    if $way sh -c "$mount_and_run" sh true 2>/dev/null; then
        exec $way sh -c "$mount_and_run" sh "$@"
    fi
done
echo "private_shm.sh: cannot make a private /dev/shm (needs root or user namespaces);" \
     "JACK test servers register in the system's /dev/shm" >&2
exec "$@"
