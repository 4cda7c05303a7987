#!/usr/bin/env bash
# deps_installed.sh: after scripts/install-deps --test, every package it
# names is reported installed, so its next run installs nothing and needs no
# network. A name that never shows as installed (a virtual package, a
# misspelling) fails here. Outside CI, packages simply not installed yet
# skip the test (77).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$("$root/scripts/install-deps" --test --check)
status=$?
[ $status -eq 0 ] && { echo "deps: every package install-deps names is installed"; exit 0; }
echo "$out" >&2
[ $status -eq 1 ] && [ -z "${CI:-}" ] && { echo "SKIP: run scripts/install-deps --test first"; exit 77; }
exit 1
