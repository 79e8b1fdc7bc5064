#!/usr/bin/env bash
# Installs Ondrel Durud for the current user from this unpacked folder: the VST3 bundle into ~/.vst3, the LV2 bundle
# into ~/.lv2 (where Linux hosts look for per-user plug-ins), ondrel-durud into ~/.local/bin, its man page and bash
# completion under ~/.local/share. `install.sh --uninstall` removes exactly what an earlier run installed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
share="${XDG_DATA_HOME:-$HOME/.local/share}"
# Every file and folder the install made, deepest last: what --uninstall removes.
record="$share/ondrel-durud/installed"

# source in this folder | destination
items=(
    "vst3/Ondrel Durud.vst3|$HOME/.vst3/Ondrel Durud.vst3"
    "lv2/Ondrel Durud.lv2|$HOME/.lv2/Ondrel Durud.lv2"
    "bin/ondrel-durud|$HOME/.local/bin/ondrel-durud"
    "man/ondrel-durud.1|$share/man/man1/ondrel-durud.1"
    "bash-completion/ondrel-durud|$share/bash-completion/completions/ondrel-durud"
)

uninstall() {
    [[ -f "$record" ]] || { echo "Nothing to remove: $record is missing"; return 0; }
    local paths path
    mapfile -t paths <"$record"
    rm -f "$record"
    # Last recorded first: files before their folders; a folder that holds anything else stays.
    for ((i = ${#paths[@]} - 1; i >= 0; i--)); do
        path="${paths[i]}"
        if [[ -d "$path" && ! -L "$path" ]]; then
            rmdir "$path" 2>/dev/null || true
        else
            rm -f "$path"
        fi
    done
    echo "Removed Ondrel Durud"
}

installed=()
# Creates the missing folders of a path, remembering each one it makes.
make_folders() {
    local folder="$1" missing=()
    while [[ ! -d "$folder" ]]; do
        missing=("$folder" "${missing[@]}")
        folder="$(dirname "$folder")"
    done
    for folder in "${missing[@]}"; do
        mkdir "$folder"
        installed+=("$folder")
    done
}

case "${1:-}" in
    --uninstall) uninstall; exit 0 ;;
    "") ;;
    *) echo "usage: install.sh [--uninstall]" >&2; exit 2 ;;
esac

# A second install replaces the first: remove what it installed, then install afresh.
[[ -f "$record" ]] && uninstall >/dev/null
make_folders "$(dirname "$record")"
for item in "${items[@]}"; do
    source="$here/${item%%|*}" destination="${item#*|}"
    make_folders "$(dirname "$destination")"
    rm -rf "$destination"
    # Keeping the release's file times: hosts such as Ardour trust a scan cache only when it is newer than the module.
    cp -R --preserve=mode,timestamps "$source" "$destination"
    # The bundle's own folders and files, parents before children.
    mapfile -t -O "${#installed[@]}" installed < <(find "$destination")
    echo "Installed $destination"
done
printf '%s\n' "${installed[@]}" "$record" >"$record"
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "Add ~/.local/bin to PATH to run ondrel-durud" ;;
esac
