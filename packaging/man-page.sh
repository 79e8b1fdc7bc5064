#!/usr/bin/env bash
# Writes the man page ondrel-durud(1) from the program's own --help and --version texts (help2man), with a section per
# command made of that command's --help text, so that the page never says other than the program.
# Usage: man-page.sh TOOL OUTPUT.1
set -euo pipefail
tool="$1" output="$2"
source "$(dirname "${BASH_SOURCE[0]}")/help-texts.sh"

include="$(mktemp)"
trap 'rm -f "$include"' EXIT

# Verbatim roff: backslashes doubled, and a line starting with a dot or quote escaped so roff does not read a request.
verbatim() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"; }

{
    while read -r command description; do
        echo "[COMMAND: ${command^^}]"
        echo ".nf"
        "$tool" "$command" --help | verbatim
        echo ".fi"
        echo
    done < <(ondrel_help_commands "$tool")
    cat <<'ROFF'
[FILES]
.TP
.I ~/.config/Korvath Instruments/Transfer Functions
The plug-in's user preset folder, where its save button writes "tfunc" files.
.TP
.I /opt/Korvath Instruments/Transfer Functions
The factory curves the package installs, measured with this program from synthetic devices.
.TP
.I /usr/lib/vst3/Ondrel Durud.vst3, /usr/lib/lv2/Ondrel Durud.lv2
The plug-in whose estimation this program runs.
ROFF
} >"$include"

help2man --no-info --no-discard-stderr --section=1 \
    --name="measure the static transfer curve of a distortion device offline" \
    --include="$include" --output="$output" "$tool"
