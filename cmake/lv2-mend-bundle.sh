#!/bin/sh
# Mends the Turtle files JUCE 7.0.5 writes into the plug-in's LV2 bundle, after JUCE's own step that writes them.
# Each mend first checks that JUCE wrote the text it expects, so a JUCE that writes something else stops the build
# instead of leaving a bundle half mended.
#  - Scale points: JUCE writes the choice parameters' scale points normalised (0 to 1) although the parameter's range
#    is 0 to count - 1, so a host offering "32k" would send 0.33 and set "16k". JUCE writes each parameter as one
#    paragraph with its scale points in index order, so the n-th value of a paragraph becomes n.
#  - Sidechain: every audio input outside the main input group is marked lv2:isSideChain, the only way LV2 hosts
#    (Ardour among them) tell a sidechain from more main inputs.
#  - What lv2_validate rejects, mended without taking away anything hosts read: the plug-in is also declared a
#    doap:Project, the class its doap maintainer and release describe; ui:noUserResize (a feature) leaves the UI's
#    extension data, and the options interface (extension data, listed there as well) leaves its optional features;
#    the state property the factory preset sets gets a definition and a label.
# Usage: lv2-mend-bundle.sh BUNDLE_FOLDER URI
set -eu
bundle="$1" uri="$2"
dsp="$bundle/dsp.ttl" ui="$bundle/ui.ttl" manifest="$bundle/manifest.ttl"

expect() {
    if ! grep -q -P -- "$2" "$1"; then
        echo "lv2-mend-bundle: $(basename "$1") no longer holds '$2'; JUCE changed what it writes: check this step" >&2
        exit 1
    fi
}

rewrite() {
    file="$1"
    shift
    awk "$@" "$file" >"$file.tmp"
    mv "$file.tmp" "$file"
}

expect "$dsp" 'rdf:value '
rewrite "$dsp" 'NF == 0 { n = 0 } /rdf:value / { sub(/rdf:value [^ ;]+/, "rdf:value " n); n++ } { print }'

expect "$dsp" 'pg:mainInput plug:input_group_1 ;'
expect "$dsp" 'pg:group plug:input_group_2 ;'
rewrite "$dsp" '{ print } /^\t\tpg:group plug:input_group_/ && $2 != "plug:input_group_1" { print "\t\tlv2:portProperty lv2:isSideChain ;" }'

expect "$dsp" '^\ta lv2:Plugin ;$'
rewrite "$dsp" '/^\ta lv2:Plugin ;$/ { print "\ta lv2:Plugin , doap:Project ;"; next } { print }'

expect "$ui" '^\t\tui:noUserResize ,$'
expect "$ui" '^\t\topts:interface ,$'
expect "$ui" '^\tlv2:optionalFeature$'
rewrite "$ui" '
    /^\tlv2:extensionData$/ { section = "extensionData" }
    /^\tlv2:optionalFeature$/ { section = "optionalFeature" }
    section == "extensionData" && /^\t\tui:noUserResize ,$/ { next }
    section == "optionalFeature" && /^\t\topts:interface ,$/ { next }
    { print }'

expect "$manifest" "<$uri:Program>"
cat >>"$manifest" <<EOF

@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .

<$uri:Program>
	a rdf:Property ;
	rdfs:label "program" ;
	rdfs:comment "The index of the plug-in's built-in program a preset selects." ;
	rdfs:range xsd:int .
EOF
