#!/usr/bin/env bash
# Checks the Debian package and the user tarball that tools/package.sh built, the way a user gets them: lintian on the
# .deb; the .deb unpacked into a temporary root (the VST3 host check loads its bundle, lilv finds its LV2 bundle, its
# man page renders, its tool runs, its bash completion follows the tool's help, every factory curve reads back and the
# preset manager lists them, less one hidden through factory-overrides.xml); the tarball's install.sh into a temporary
# home, where hosts' default search paths find the bundles, and its --uninstall leaving that home as it was.
# Usage: check-packages.sh RELEASE_BUILD_FOLDER (after tools/package.sh; run under a display like the host tests)
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$source_dir/tests/host/same.sh"

version="$(sed -n 's/^project(OndrelDurud VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")"
uri="$(sed -n 's/^set(ONDREL_LV2_URI "\(.*\)")$/\1/p' "$source_dir/cmake/Plugin.cmake")"
deb="$build/packages/ondrel-durud_${version}_amd64.deb"
tarball="$build/packages/ondrel-durud-${version}-linux-x86_64.tar.gz"
host_check="$build/tools/host-check/ondrel_host_check_artefacts/Release/ondrel_host_check"
preset_list="$build/tests/package/ondrel_factory_preset_list"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== lintian $(basename "$deb")"
# Errors fail the check, warnings are printed; packaging/lintian-overrides gives the reason for each tag it overrides.
lintian_output="$(lintian --display-level ">=warning" "$deb" 2>&1 || true)"
echo "$lintian_output"
same "lintian reports no errors" "" "$(grep '^E:' <<<"$lintian_output" || true)"

echo "== The .deb unpacked into $work/root"
root="$work/root"
dpkg-deb -x "$deb" "$root"
home="$work/home"
mkdir -p "$home"
tool="$root/usr/bin/ondrel-durud"

same "the tool's version is the project's" "ondrel-durud $version" "$("$tool" --version)"

if HOME="$home" "$host_check" "--bundle=$root/usr/lib/vst3/Ondrel Durud.vst3" >"$work/host-check.log" 2>&1; then
    echo "ok   the VST3 host check loads /usr/lib/vst3/Ondrel Durud.vst3"
else
    cat "$work/host-check.log"
    same "the VST3 host check loads /usr/lib/vst3/Ondrel Durud.vst3" "exit status 0" "failed"
fi

same "lilv finds the LV2 plug-in in /usr/lib/lv2" "$uri" "$(LV2_PATH="$root/usr/lib/lv2" lv2ls)"
same "lilv reads its name and maker" "Ondrel Durud|Korvath Instruments" \
    "$(LV2_PATH="$root/usr/lib/lv2" lv2info "$uri" | sed -n 's/^\t\(Name\|Author\): *//p' | head -n 2 | paste -sd'|')"

# Each command's usage line from the tool is on the rendered page, and groff has nothing to complain about.
page="$root/usr/share/man/man1/ondrel-durud.1.gz"
rendered="$(MANWIDTH=160 man --warnings -l "$page" 2>"$work/man-warnings" | col -b)"
same "man renders ondrel-durud(1) without warnings" "" "$(cat "$work/man-warnings")"
commands="$("$tool" --help | awk '/^Commands:/ { inside = 1; next } inside && NF == 0 { exit } inside { print $1 }')"
for command in $commands; do
    usage="$("$tool" "$command" --help | head -n 1 | sed 's/^Usage: *//')"
    same "the page holds the $command command's help" "$usage" "$(grep -oF -- "$usage" <<<"$rendered" | head -n 1)"
done

# What bash offers for the words given, the last one being completed, in a folder with a curve, a recording and a
# subfolder (bash splits "--algorithm=" into "--algorithm" "=").
mkdir -p "$work/completion/sub"
touch "$work/completion/a.tfunc" "$work/completion/b.wav"
complete_words() {
    (cd "$work/completion" &&
        bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); compopt() { :; }
                 _ondrel_durud; printf "%s\n" "${COMPREPLY[@]}"' _ \
            "$root/usr/share/bash-completion/completions/ondrel-durud" "$@") | sort -u | paste -sd' '
}
same "bash completes the commands" "$(printf '%s\n' $commands --help --version help | sort | paste -sd' ')" \
    "$(complete_words ondrel-durud "")"
same "bash completes an option" "--algorithm=" "$(complete_words ondrel-durud measure --al)"
algorithms="$("$tool" measure --help | grep -o -- '--algorithm=[^ ]*' | head -n 1 | cut -d= -f2 | tr '|' '\n' |
    sort | paste -sd' ')"
same "bash completes the algorithms measure --help names" "$algorithms" \
    "$(complete_words ondrel-durud measure --algorithm = "")"

same "bash completes inspect's file with curves and folders only" "a.tfunc sub" \
    "$(complete_words ondrel-durud inspect "")"
# Each command is offered its own options only, as its --help lists them (signal's prose names measure's options).
same "bash offers signal its own options only" "--help --output= --quiet --rate= --seconds-per-step=" \
    "$(complete_words ondrel-durud signal --)"
same "bash does not offer inspect measure's options" "" "$(complete_words ondrel-durud inspect --al)"

# The page fits an 80-column terminal without breaking words.
narrow="$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)"
same "the page rendered at 80 columns has no longer line" "" "$(awk 'length > 80' <<<"$narrow")"
for section in EXAMPLES "EXIT STATUS" VERDICTS "JSON REPORT"; do
    same "the page has a $section section" "$section" "$(grep -x "$section" <<<"$narrow")"
done
same "the page names the default algorithm" "1" "$(grep -c "default Adaptive;" <<<"$narrow")"

same "the desktop entry starts the stand-alone app the package installs" \
    "Exec=ondrel-durud-standalone" "$(grep '^Exec=' "$root/usr/share/applications/ondrel-durud.desktop")"
[[ -x "$root/usr/bin/ondrel-durud-standalone" ]] || same "the stand-alone app is installed" "executable" "missing"

factory="$root/opt/Korvath Instruments/Transfer Functions"
mapfile -t curves < <(cd "$factory" && find . -name '*.tfunc' | sed 's|^\./||' | LC_ALL=C sort -f)
echo "Factory curves: ${curves[*]}"
((${#curves[@]} >= 2)) || same "the package holds factory curves" "at least two" "${#curves[@]}"
for curve in "${curves[@]}"; do
    if "$tool" inspect "$factory/$curve" >"$work/inspect.log" 2>&1; then
        same "inspect reads \"$curve\": a full table made by the maker" "Korvath Instruments|16384 points" \
            "$(sed -n 's/^\(Artist\|Table size\): *//p' "$work/inspect.log" | paste -sd'|')"
    else
        cat "$work/inspect.log"
        same "inspect reads \"$curve\"" "exit status 0" "failed"
    fi
done

# The preset manager of a plug-in instance whose factory folder is the unpacked one, with the first curve hidden.
overrides="$home/.config/Korvath Instruments/factory-overrides.xml"
mkdir -p "$(dirname "$overrides")"
printf '<FactoryOverrides>\n  <Entry key="Transfer Functions/%s" hidden="1"/>\n</FactoryOverrides>\n' \
    "${curves[0]}" >"$overrides"
same "the preset manager lists the factory curves but the hidden one" \
    "$(printf 'factory %s\n' "${curves[@]:1}")" "$(HOME="$home" "$preset_list" "$factory")"

echo "== The tarball's install.sh into the temporary home $work/user"
user_home="$work/user"
mkdir -p "$user_home/.vst3" "$user_home/.local/bin"
echo "the user's own file" >"$user_home/.vst3/notes.txt"
echo "the user's own file" >"$user_home/.local/bin/other-tool"
before="$(cd "$user_home" && find . | sort)"
tar -xzf "$tarball" -C "$work"
unpacked="$work/ondrel-durud-${version}-linux-x86_64"
same "the tarball carries the README" "$(cat "$source_dir/README.md")" "$(cat "$unpacked/README.md" 2>/dev/null)"
# No LV2_PATH, no VST3_PATH, no XDG_DATA_HOME: the default places.
run_as_user() {
    env -u LV2_PATH -u VST3_PATH -u XDG_DATA_HOME HOME="$user_home" PATH="$user_home/.local/bin:$PATH" "$@"
}
run_as_user bash "$unpacked/install.sh"

same "lilv's default search path finds the LV2 plug-in in ~/.lv2" "$uri" "$(run_as_user lv2ls | grep -xF "$uri")"
same "the LV2 bundle is in ~/.lv2" "yes" "$([[ -f "$user_home/.lv2/Ondrel Durud.lv2/manifest.ttl" ]] && echo yes)"
same "Ardour finds both plug-ins in its default folders" \
    "LV2 $uri|VST3 $user_home/.vst3/Ondrel Durud.vst3/Contents/x86_64-linux/Ondrel Durud.so" \
    "$(run_as_user bash "$source_dir/tests/package/ardour-finds.sh" "$user_home/.vst3/Ondrel Durud.vst3" |
        paste -sd'|')"
# The plug-in makes its user preset folder in the home it runs in: that one is not the install's to remove.
if HOME="$home" "$host_check" "--bundle=$user_home/.vst3/Ondrel Durud.vst3" >"$work/host-check.log" 2>&1; then
    echo "ok   the VST3 host check loads ~/.vst3/Ondrel Durud.vst3"
else
    cat "$work/host-check.log"
    same "the VST3 host check loads ~/.vst3/Ondrel Durud.vst3" "exit status 0" "failed"
fi
same "ondrel-durud runs from ~/.local/bin" "ondrel-durud $version" "$(run_as_user ondrel-durud --version)"
same "man finds the page next to ~/.local/bin" "$user_home/.local/share/man/man1/ondrel-durud.1" \
    "$(run_as_user man -w ondrel-durud)"

run_as_user bash "$unpacked/install.sh" --uninstall
# Ardour's scanner ran the plug-in, which made its user preset folder: the user's data, not the install's to remove.
preset_folder="./.config
./.config/Korvath Instruments
./.config/Korvath Instruments/Transfer Functions"
same "--uninstall leaves the home as it was before the install, with the plug-in's preset folder" \
    "$(sort <<<"$before"$'\n'"$preset_folder")" "$(cd "$user_home" && find . | sort)"

exit $((failures > 0))
