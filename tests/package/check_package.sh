#!/usr/bin/env bash
# Checks the Debian package as CPack made it: its name and control fields, that
# it holds exactly the files in files.txt, that its desktop entry and manual
# pages are valid, and that its programs run from the package's own files,
# unpacked into a scratch folder (no display needed).
# Usage: check_package.sh PACKAGE.deb VERSION
set -euo pipefail
deb=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "package: $*" >&2; exit 1; }

expected_name="palcut_${version}_$(dpkg --print-architecture).deb"
[ "$(basename "$deb")" = "$expected_name" ] || fail "named $(basename "$deb"), expected $expected_name"
[ "$(dpkg-deb -f "$deb" Package)" = palcut ] || fail "wrong Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is not $version"

# Found by dpkg-shlibdeps, and the platform plugins no link names.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libstdc++6 qt6-qpa-plugins; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

# Every entry that is not a folder, as in files.txt.
if ! diff -u "$here/files.txt" <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort); then
    fail "the file list differs from files.txt (- expected, + packaged)"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"

desktop-file-validate "$scratch/usr/share/applications/palcut.desktop" || fail "invalid desktop entry"
for page in "$scratch"/usr/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

unset DISPLAY WAYLAND_DISPLAY
for program in palcut-cli palcut; do
    out=$("$scratch/usr/bin/$program" --version) || fail "$program --version failed"
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
    echo "package: $program --version: $out"
done
echo "package: $(basename "$deb") holds $(wc -l < "$here/files.txt") files, as expected"
