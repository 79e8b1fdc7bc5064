#!/usr/bin/env bash
# Runs Ardour's VST3 scanner (a host that shares no code with JUCE) on the bundle and checks the class and buses it reports.
set -euo pipefail
bundle="$1"
cache="$(mktemp -d)"
trap 'rm -rf "$cache"' EXIT

output="$(XDG_CACHE_HOME="$cache" LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -v "$bundle" 2>&1)"
echo "$output"

failures=0
expect() {
    local description="$1" pattern="$2" count="${3:-1}"
    local found
    found="$(grep -c -E -- "$pattern" <<<"$output" || true)"
    if [[ "$found" == "$count" ]]; then
        echo "ok   $description"
    else
        echo "FAIL $description: expected $count line(s) matching '$pattern', found $found"
        failures=$((failures + 1))
    fi
}

expect "one audio class named Ondrel Durud" "Class: [0-9]+ 'Ondrel Durud' 'Audio Module Class'"
expect "no other audio class" "Class: [0-9]+ '.*' 'Audio Module Class'"
expect "main stereo input" "media: kAudio dir: kInput type: kMain"
expect "auxiliary input bus" "media: kAudio dir: kInput type: kAux"
expect "bus list: main input, sidechain, output, each two channels" "bus: [01] count: 2" 3
expect "vendor, category and bus counts" 'name="Ondrel Durud" vendor="Korvath Instruments" category="Fx".*n_inputs="2" n_outputs="2" n_aux_inputs="2" n_aux_outputs="0"'
expect "plugin found" "Found Plugin: Ondrel Durud"

exit $((failures > 0))
