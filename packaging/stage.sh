#!/usr/bin/env bash
# Lays out what the packages hold under STAGE: STAGE/system is the Debian package's file tree (/usr, /opt), STAGE/user
# the user tarball's folder. Binaries are stripped copies of the build's, the man page and bash completion are made
# from the tool's help texts and the factory curves are measured by the tool. The tarball carries the README.
# Usage: stage.sh STAGE VERSION VST3_BUNDLE LV2_BUNDLE STANDALONE TOOL DEVICES_PROGRAM
set -euo pipefail
stage="$1" version="$2" vst3="$3" lv2="$4" standalone="$5" tool="$6" devices="$7"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
umask 022

rm -rf "$stage"
root="$stage/system" user="$stage/user"
mkdir -p "$root/usr/bin" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/share/man/man1" \
    "$root/usr/share/bash-completion/completions" "$root/usr/share/applications" \
    "$root/usr/share/icons/hicolor/scalable/apps" "$root/usr/share/doc/ondrel-durud" "$root/usr/share/lintian/overrides"

# What dh_strip does for Debian packages: no symbol table, comment or note sections.
strip_binary() { strip --remove-section=.comment --remove-section=.note --strip-unneeded "$1"; }

cp -R "$vst3" "$root/usr/lib/vst3/"
cp -R "$lv2" "$root/usr/lib/lv2/"
install -m 755 "$tool" "$root/usr/bin/ondrel-durud"
install -m 755 "$standalone" "$root/usr/bin/ondrel-durud-standalone"
while IFS= read -r -d '' binary; do
    strip_binary "$binary"
done < <(find "$root/usr/bin" "$root/usr/lib" -type f \( -name '*.so' -o -path '*/usr/bin/*' \) -print0)
# Shared objects are not executed: Debian wants them without the executable bit.
find "$root/usr/lib" -type f -name '*.so' -exec chmod 644 {} +

bash "$here/man-page.sh" "$tool" "$stage/ondrel-durud.1"
gzip -9n <"$stage/ondrel-durud.1" >"$root/usr/share/man/man1/ondrel-durud.1.gz"
gzip -9n <"$here/ondrel-durud-standalone.1" >"$root/usr/share/man/man1/ondrel-durud-standalone.1.gz"
bash "$here/bash-completion.sh" "$tool" "$root/usr/share/bash-completion/completions/ondrel-durud"
install -m 644 "$here/ondrel-durud.desktop" "$root/usr/share/applications/ondrel-durud.desktop"
install -m 644 "$here/ondrel-durud.svg" "$root/usr/share/icons/hicolor/scalable/apps/ondrel-durud.svg"
install -m 644 "$here/copyright" "$root/usr/share/doc/ondrel-durud/copyright"
install -m 644 "$here/lintian-overrides" "$root/usr/share/lintian/overrides/ondrel-durud"
# A native package's changelog: one entry for this version, dated by the newest commit so rebuilds give the same bytes.
date="$(git -C "$here" log -1 --format=%cD 2>/dev/null || date -R)"
maintainer="Korvath Instruments <support@korvath-instruments.com>"
printf 'ondrel-durud (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
    "$version" "$version" "$maintainer" "$date" | gzip -9n >"$root/usr/share/doc/ondrel-durud/changelog.gz"
chmod 644 "$root/usr/share/doc/ondrel-durud/changelog.gz"

factory="$root/opt/Korvath Instruments/Transfer Functions"
bash "$here/factory-curves.sh" "$devices" "$root/usr/bin/ondrel-durud" "$factory"
find "$root/opt" -type f -exec chmod 644 {} +

mkdir -p "$user/vst3" "$user/lv2" "$user/bin" "$user/man" "$user/bash-completion"
cp -R "$root/usr/lib/vst3/$(basename "$vst3")" "$user/vst3/"
cp -R "$root/usr/lib/lv2/$(basename "$lv2")" "$user/lv2/"
cp "$root/usr/bin/ondrel-durud" "$user/bin/"
cp "$stage/ondrel-durud.1" "$user/man/"
cp "$root/usr/share/bash-completion/completions/ondrel-durud" "$user/bash-completion/"
install -m 755 "$here/install.sh" "$user/install.sh"
install -m 644 "$here/../LICENSE" "$user/LICENSE"
install -m 644 "$here/../README.md" "$user/README.md"
