#!/usr/bin/env bash
# check_package.sh BUILD_DIR: builds the Debian package from BUILD_DIR and
# runs Debian's checks on it: desktop-file-validate on the desktop entry,
# appstreamcli on the AppStream metadata, lintian on the package (errors
# and warnings fail). Outside CI a missing validator skips the test (77);
# in CI (CI set) it fails, since scripts/install-deps --test installs them.
set -euo pipefail

build=$(realpath "$1")
say() { echo "package-check: $*" >&2; }

for tool in cpack dpkg-deb dpkg-shlibdeps readelf desktop-file-validate appstreamcli lintian; do
  if ! command -v "$tool" >/dev/null; then
    if [ -n "${CI:-}" ]; then
      say "$tool is missing (scripts/install-deps --test installs it)"
      exit 1
    fi
    echo "SKIP: $tool is not installed (scripts/install-deps --test installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; say "cpack failed"; exit 1; }
deb=$(ls "$work"/out/orvane_*.deb)
dpkg-deb -x "$deb" "$work/root"
status=0

# Hints count too: the entry must validate without a word.
desktop=$work/root/usr/share/applications/orvane.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || status=1
if [ -n "$out" ]; then
  echo "$out" >&2
  status=1
fi

shopt -s nullglob
metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -ne 1 ]; then
  say "expected one AppStream metainfo file, found ${#metainfo[@]}"
  status=1
else
  appstreamcli validate --no-net --pedantic "${metainfo[0]}" >&2 || status=1
fi

for page in orvane orvane-chord orvane-update-check; do
  [ -f "$work/root/usr/share/man/man1/$page.1.gz" ] || { say "no manual page for $page"; status=1; }
done
for program in orvane orvane-chord orvane-update-check; do
  if readelf -S "$work/root/usr/bin/$program" | grep -Eq '\.(symtab|debug_info)'; then
    say "$program is not stripped"
    status=1
  fi
done

# Every program on the PATH is one a user runs; the modes' helper is private.
for program in "$work"/root/usr/bin/*; do
  case "$(basename "$program")" in
    orvane | orvane-chord | orvane-update-check) ;;
    *) say "$(basename "$program") is on the PATH"; status=1 ;;
  esac
done
[ -x "$work/root/usr/lib/orvane/orvane-chord-modes" ] || { say "no private orvane-chord-modes"; status=1; }
# The icon at every size desktops ask for, and scalable.
for size in 16 24 32 48 64 128 256 512; do
  [ -f "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/orvane.png" ] \
    || { say "no ${size}x${size} icon"; status=1; }
done
[ -f "$work/root/usr/share/icons/hicolor/scalable/apps/orvane.svg" ] || { say "no scalable icon"; status=1; }

lintian --tag-display-limit 0 --fail-on error,warning "$deb" 2> >(grep -v "root privileges" >&2) >&2 \
  || { say "lintian reports errors or warnings"; status=1; }

[ $status -eq 0 ] && echo "package-check: $(basename "$deb") passes desktop-file-validate, appstreamcli and lintian"
exit $status
