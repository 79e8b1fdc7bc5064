#!/bin/sh
# Rewrites the scale points of the choice parameters in an LV2 bundle's dsp.ttl to the plain index values hosts send.
# JUCE 7.0.5 writes them normalised (0 to 1) although the parameter's range is 0 to count - 1, so a host offering
# "32k" would send 0.33 and set "16k". JUCE writes each parameter as one paragraph with its scale points in index
# order, so the n-th value of a paragraph becomes n.
set -eu
ttl="$1"
awk 'NF == 0 { n = 0 } /rdf:value / { sub(/rdf:value [^ ;]+/, "rdf:value " n); n++ } { print }' "$ttl" >"$ttl.tmp"
mv "$ttl.tmp" "$ttl"
