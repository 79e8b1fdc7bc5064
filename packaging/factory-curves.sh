#!/usr/bin/env bash
# Measures the factory curves: records each synthetic factory device and measures the recording with ondrel-durud
# exactly as a user measures theirs, writing "<device>.tfunc" with the maker as artist into OUTPUT_FOLDER.
# Usage: factory-curves.sh DEVICES_PROGRAM TOOL OUTPUT_FOLDER
set -euo pipefail
devices="$1" tool="$2" output="$3"

recordings="$(mktemp -d)"
trap 'rm -rf "$recordings"' EXIT
mapfile -t files < <("$devices" "$recordings")
((${#files[@]} > 0)) || { echo "no factory devices recorded" >&2; exit 1; }

mkdir -p "$output"
for file in "${files[@]}"; do
    name="${file%.wav}"
    # The shipped curves have always been measured with Mean; the tool's default moved to Adaptive, the curves stay.
    if ! "$tool" measure "$recordings/$file" --capture=128k --algorithm=Mean --artist="Korvath Instruments" \
        --output="$output/$name.tfunc" >"$recordings/$name.log" 2>&1; then
        cat "$recordings/$name.log" >&2
        echo "measuring the factory curve \"$name\" failed" >&2
        exit 1
    fi
    echo "factory curve: $name.tfunc"
done
