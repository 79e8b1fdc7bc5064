#!/usr/bin/env bash
# Checks the LV2 bundle as LV2 hosts read it: lilv's lv2info for the plug-in, its audio ports and UI, and the bundle's
# Turtle (parsed by serd, lilv's own parser) for the parameters, compared with the table the plug-in's code builds.
# Usage: lv2-bundle.sh BUNDLE URI PARAMETER_TABLE_PROGRAM
set -euo pipefail
bundle="$1" uri="$2" table_program="$3"

source "$(dirname "${BASH_SOURCE[0]}")/same.sh"

# lilv scans the folders of LV2_PATH for bundles: give it a folder holding only this one.
search_path="$(mktemp -d)"
trap 'rm -rf "$search_path"' EXIT
ln -s "$(cd "$bundle" && pwd)" "$search_path/$(basename "$bundle")"
export LV2_PATH="$search_path"

same "the bundle holds one plug-in, with its URI" "$uri" "$(lv2ls)"

info="$(lv2info "$uri")"
echo "$info"
field() { sed -n "s/^\t$1: *//p" <<<"$info" | head -n 1; }
same "name" "Ondrel Durud" "$(field Name)"
same "maker" "Korvath Instruments" "$(field Author)"
same "plug-in class" "Plugin" "$(field Class)"
same "host state through the state interface" "http://lv2plug.in/ns/ext/state#interface" "$(field "Extension Data")"
same "its own X11 editor" "$uri:UI http://lv2plug.in/ns/extensions/ui#X11UI" \
    "$(awk '/^\tUIs:/ { getline; u = $1; getline; print u, $2 }' <<<"$info")"

# One line per audio port: direction, symbol, group and channel, in port order.
audio_ports="$(awk -v prefix="$uri:" '
    function flush() { if (audio) print direction, symbol, group, channel; audio = 0 }
    /^\tPort [0-9]+:/ { flush(); direction = symbol = group = channel = "" }
    /lv2core#AudioPort/ { audio = 1 }
    /lv2core#InputPort/ { direction = "in" }
    /lv2core#OutputPort/ { direction = "out" }
    $1 == "Symbol:" { symbol = $2 }
    $1 == "Group:" { group = substr($2, length(prefix) + 1) }
    $1 == "Designation:" { channel = $2; sub(/.*#/, "", channel) }
    END { flush() }' <<<"$info")"
same "audio ports: two main inputs, two sidechain inputs, two outputs" "in audio_in_1 input_group_1 left
in audio_in_2 input_group_1 right
in audio_in_3 input_group_2 left
in audio_in_4 input_group_2 right
out audio_out_1 output_group_1 left
out audio_out_2 output_group_1 right" "$audio_ports"

# Every Turtle file of the bundle as N-Triples, each resolved against its own location.
triples="$(for file in "$bundle"/*.ttl; do serdi -q -i turtle -o ntriples "$file" "file://$(cd "$(dirname "$file")" && pwd)/"; done)"

# Port groups: name of each group, then which ones are the main buses.
groups="$(awk -v plugin="<$uri>" -v prefix="<$uri:" '
    function local(node) { return substr(node, length(prefix) + 1, length(node) - length(prefix) - 1) }
    function literal(  text) { text = $0; sub(/^[^"]*"/, "", text); sub(/"[^"]*$/, "", text); return text }
    $2 == "<http://lv2plug.in/ns/lv2core#name>" && index($1, prefix) == 1 { print local($1), literal() }
    $1 == plugin && $2 ~ /port-groups#main(Input|Output)>$/ { kind = $2; sub(/.*#/, "", kind); sub(/>$/, "", kind); print kind, local($3) }' \
    <<<"$triples" | sort)"
same "buses: main input, sidechain and output" "input_group_1 Input
input_group_2 Sidechain
mainInput input_group_1
mainOutput output_group_1
output_group_1 Output" "$groups"

# The ports LV2 hosts take for sidechain inputs (lv2:isSideChain), by symbol.
sidechain_ports="$(awk '
    $2 == "<http://lv2plug.in/ns/lv2core#symbol>" { symbol[$1] = $3 }
    $2 == "<http://lv2plug.in/ns/lv2core#portProperty>" && $3 == "<http://lv2plug.in/ns/lv2core#isSideChain>" { marked[$1] = 1 }
    END { for (node in marked) print symbol[node] }' <<<"$triples" | tr -d '"' | sort)"
same "the sidechain's two ports, and only they, are marked lv2:isSideChain" "audio_in_3
audio_in_4" "$sidechain_ports"

# The parameters a host offers (patch:writable, in order), each as the table program prints it.
parameters="$(awk -v plugin="<$uri>" -v prefix="<$uri:" '
    function literal(  text) { text = $0; sub(/^[^"]*"/, "", text); sub(/"[^"]*$/, "", text); return text }
    $1 == plugin && $2 == "<http://lv2plug.in/ns/ext/patch#writable>" { order[++count] = $3 }
    $2 == "<http://www.w3.org/2000/01/rdf-schema#label>" { label[$1] = literal() }
    $2 == "<http://lv2plug.in/ns/lv2core#minimum>" { minimum[$1] = literal() }
    $2 == "<http://lv2plug.in/ns/lv2core#maximum>" { maximum[$1] = literal() }
    $2 == "<http://lv2plug.in/ns/lv2core#default>" { fallback[$1] = literal() }
    $2 == "<http://lv2plug.in/ns/lv2core#scalePoint>" { points[$1] = points[$1] " " $3 }
    $2 == "<http://www.w3.org/1999/02/22-rdf-syntax-ns#value>" { value[$1] = literal() }
    END {
        for (i = 1; i <= count; ++i) {
            p = order[i]
            choices = ""
            n = split(points[p], nodes, " ")
            for (j = 1; j <= n; ++j)
                choices = choices (j > 1 ? "," : "") label[nodes[j]] "=" sprintf("%g", value[nodes[j]])
            printf "%s\t%s\t%g\t%g\t%g\t%s\n", substr(p, length(prefix) + 1, length(p) - length(prefix) - 1),
                label[p], minimum[p], maximum[p], fallback[p], (n > 0 ? choices : "-")
        }
    }' <<<"$triples")"
echo "Parameters as the bundle describes them:"
echo "$parameters"
same "the nine parameters with their names, ranges, defaults and choices" "$("$table_program")" "$parameters"

exit $((failures > 0))
