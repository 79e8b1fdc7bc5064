#!/usr/bin/env bash
# Runs the LV2 project's own validator (lv2_validate from lv2-dev, which checks the bundle's Turtle against the
# installed LV2 vocabularies) on the bundle. Its errors must be exactly the ones kept on purpose below: any other
# error fails, and so does a kept one that no longer occurs (it then leaves the list).
# lv2_validate splits its arguments on spaces, so it reads a copy of the bundle's Turtle in a folder without any.
# Usage: lv2-validate.sh BUNDLE URI PARAMETER_TABLE_PROGRAM
set -euo pipefail
bundle="$1" uri="$2" table_program="$3"

source "$(dirname "${BASH_SOURCE[0]}")/same.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$bundle"/*.ttl "$work/"

# Kept: JUCE marks each choice parameter (a patch property, not a port) lv2:portProperty lv2:enumeration, which LV2's
# vocabulary allows on ports only. Hosts read it on parameters all the same: JUCE's own LV2 hosting takes it to
# offer the choices by name, so it stays. One error per choice parameter of the plug-in's table.
kept="$("$table_program" | awk -F '\t' -v uri="$uri" '$6 != "-" {
    printf "error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port> %s:%s", uri, $1
    print " http://lv2plug.in/ns/lv2core#portProperty http://lv2plug.in/ns/lv2core#enumeration" }' | sort)"

output="$(lv2_validate "$work"/*.ttl 2>&1 || true)"
echo "$output" | grep -v '^Skipping file '
# Each error is a line "error: ..." and the indented lines of the statement it concerns: one line per error.
errors="$(awk '/^[^ ]/ { if (record != "") print record; record = ($1 == "error:") ? $0 : ""; next }
    record != "" { $1 = $1; record = record " " $0 }
    END { if (record != "") print record }' <<<"$output" | sort)"
same "lv2_validate finds only the kept errors (one enumeration mark per choice parameter)" "$kept" "$errors"

exit $((failures > 0))
