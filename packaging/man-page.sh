#!/usr/bin/env bash
# Writes the man page ondrel-durud(1) from the program's own --help and --version texts (help2man), with a section per
# command made of that command's --help text reflowed as roff (paragraphs filled, options as tagged paragraphs), so
# that the page never says other than the program and fits any terminal width; then the examples, exit statuses,
# verdicts and report keys the README describes.
# Usage: man-page.sh TOOL OUTPUT.1
set -euo pipefail
tool="$1" output="$2"
source "$(dirname "${BASH_SOURCE[0]}")/help-texts.sh"

include="$(mktemp)"
trap 'rm -f "$include"' EXIT

# A command's --help text as roff: usage lines each on a line of their own, prose filled, and in an "Options:" block
# each option a .TP whose tag is the option column and whose body is its description with its continuation lines.
# Backslashes are escaped and a line starting with a dot or quote is protected so roff does not read a request.
help_to_roff() {
    sed -e 's/\\/\\e/g' | awk '
        function text(s) { sub(/^ +/, "", s); if (s ~ /^[.\x27]/) s = "\\&" s; return s }
        /^Usage:/ { sub(/^Usage: */, ""); print ".PP"; print text($0); usage = 1; next }
        usage && /^ +ondrel-durud/ { print ".br"; print text($0); next }
        { usage = 0 }
        NF == 0 { options_block = 0; print ".PP"; next }
        /^Options:/ { options_block = 1; print ".PP"; print "Options:"; next }
        options_block && /^  ? ?-/ {
            line = $0; sub(/^ +/, "", line)
            tag = line; sub(/  .*/, "", tag)
            body = substr(line, length(tag) + 1)
            print ".TP"; print text(tag)
            if (body ~ /[^ ]/) print text(body)
            next
        }
        { print text($0) }'
}

{
    while read -r command description; do
        echo "[COMMAND: ${command^^}]"
        "$tool" "$command" --help | help_to_roff
        echo
    done < <(ondrel_help_commands "$tool")
    cat <<'ROFF'
[EXAMPLES]
.PP
Measure a recorded device, finding the delay between the files, and look at the curve:
.PP
.nf
ondrel\-durud measure dry.wav wet.flac \-\-auto\-latency \-o fuzz.tfunc \e
    \-\-png=fuzz.png
ondrel\-durud inspect fuzz.tfunc
.fi
.PP
Tell whether a device is static at all: write the test signal, play it through
the device while recording what goes in and what comes out, then measure the two
recordings (the signal is recognised by itself):
.PP
.nf
ondrel\-durud signal \-o test.wav
ondrel\-durud measure dry.wav wet.wav \-o amp.tfunc \-\-report=amp.json \e
    \-\-png=amp.png
.fi
.PP
Only the report, as JSON on standard output, with no preset written:
.PP
.nf
ondrel\-durud measure dry.wav wet.wav \-\-test\-signal \-\-report=\- \-\-quiet
.fi
.PP
Measure a device through an audio interface: list the devices, then play the
test signal on output 1 into the device and record its return on input 1 (the
round trip through the interface is part of the latency found):
.PP
.nf
ondrel\-durud capture \-\-list\-devices
ondrel\-durud capture \-\-device="JACK: system" \-\-output\-channel=1 \e
    \-\-input\-channel=1 \-\-level=\-6 \-o pedal.tfunc \-\-report=pedal.json
.fi
.PP
Try the tool without a device:
.PP
.nf
ondrel\-durud demo
.fi
[EXIT STATUS]
.TP
.B 0
Done: every file asked for was written.
.TP
.B 1
Bad input data (a missing, unreadable or cut\-short file; NaN, infinite or
glitch samples; recordings too short or of different rates or lengths; a test
signal that is incomplete or ends after the read limit; for
.BR capture ,
a missing or busy device, a channel the device does not have, a return that
stays silent or clips), a failed estimation, or a failed write (the message
gives the system's reason). Nothing is written.
.TP
.B 2
A bad command line: an unknown command or option, a value out of range, or
options that exclude each other. Nothing is written.
.TP
.B 130
.B capture
stopped by Ctrl+C: the signal fades out and nothing is written.
[VERDICTS]
.PP
After its files,
.B measure
prints one line per capture diagnostic (latency, coverage, memory, residual,
harmonics) and a line starting "Verdict:" for each weakness it finds, or one
saying that the capture looks sound. Verdicts come in order of consequence. A
verdict names: X and Y the same signal (nothing was measured); X that looks
like the device's output (the files are likely swapped); a latency that differs
from the one estimated by more than half a sample; a single tone that cannot
tell a delay from hysteresis; Y or X held at digital full scale over runs of
samples (the recording clipped); a side of the input that reached less than
90 % of the peak; too few input levels (a tone whose period is a whole number
of samples); rising and falling curves more than 2 % of the output range apart
(memory); a residual below 30 dB, with its cause: noise, a gain that varies over
the capture (a compander, drift), or a fit that cannot follow the curve's steep
parts or jumps (Adaptive follows them).
.PP
When X and Y correlate at no lag (an even curve such as a full\-wave
rectifier), no latency is found:
.B \-\-auto\-latency
then fails with the reason and nothing is applied; set the latency by hand or
use the test signal, whose marker reads the latency from the harmonic that
carries the response. A marker latency with an uncertainty over one sample is
refused.
.PP
With the test signal, the verdicts are: static (every curve within \-34 dB of
the 0 dBFS 997 Hz one and the drift within \-45 dB: the preset is
trustworthy); memory (the 997 Hz steps still loop at the marker's latency);
level dependent; frequency dependent; drifting. A reference step that cannot be
a measurement (same, swapped or clipped recording) puts that verdict first and
is never called static. Where the reference curve jumps, the comparisons leave
out a narrow band around the jump.
[JSON REPORT]
.PP
.B \-\-report
writes one object; a figure that does not apply is null. Its keys:
.TP
.B latency
estimated_x, estimated_y, inverted, periodic, uncorrelated, applied_x,
applied_y
.TP
.B coverage
input_peak_dbfs, negative, positive, bins_filled, distinct_levels, largest_gap
.TP
.B memory
gap, detected
.TP
.B residual
snr_db, noise_db, variation_db, bias_db
.TP
.B harmonics
h2_db to h9_db, thd_percent (null when the fundamental is nearly absent),
fundamental_db, fundamental_absent, strongest_order
.TP
.B recording
x_clipped_samples, y_clipped_samples, identical, swapped, x_flat_samples,
y_flat_samples, x_tone_distortion_db, y_tone_distortion_db
.TP
.B verdicts
the verdicts' texts
.TP
.B band
(Adaptive only) max_half_width, mean_half_width
.TP
.B test_signal
(a test\-signal measurement only) version; latency (samples, uncertainty,
side, order; set_by_hand, marker_samples and marker_side when \-\-latency\-x or
\-\-latency\-y replaced the marker's estimate); levels and frequencies (dbfs or
hz, invariance_db, memory_gap); drift_db; static; level_dependent;
frequency_dependent; drifting; memory; verdicts; jumps; jump_band;
sweep_harmonics (hz, measured_db, predicted_db); steps (hz, dbfs, memory_gap,
step_fit_snr_db, verdicts)
.TP
.B test_signal.model
(\-\-filters only) structure (static, wiener, hammerstein, wiener_hammerstein
or none); input_filter and output_filter (lists of type, lowpass or
highpass, and hz; empty when refused); latency (samples, positive: Y late);
residual_db; floor_db; static_residual_db; between_harmonics_db; repeat_db; split_margin_db (null without
filters); position_determined; evaluations; verdicts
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
# No hyphenation: option names and words stay whole however narrow the terminal.
sed -i '0,/^\.TH /{/^\.TH /a .nh
}' "$output"
