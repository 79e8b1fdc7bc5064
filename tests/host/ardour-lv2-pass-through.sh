#!/usr/bin/env bash
# Ardour processes audio through the LV2 build: on its dummy engine a track plays two test tones through the plug-in
# (another pair on its sidechain) while a second track plays the same tones with inverted polarity; a bus sums both.
# The sum is exactly zero only when the plug-in's output equals its main input bit for bit. Small measuring
# processors (Lua DSP scripts) keep the peak and the sample count of the plug-in's output and of the sum.
# The sidechain as Ardour wires it: the plug-in's four audio inputs are two main and two sidechain pins, adding a
# sidechain gives it two ports, and Ardour feeds the sidechain's two buffers (after the track's two) to pins 3 and 4.
# (lv2apply cannot do this: it connects only audio and control ports, and JUCE's LV2 plug-ins need their message ports.)
# Usage: ardour-lv2-pass-through.sh BUNDLE URI
set -euo pipefail
bundle="$1" uri="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2" "$work/config/ardour7/scripts"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/"
export LV2_PATH="$work/lv2" XDG_CONFIG_HOME="$work/config"

cat >"$work/config/ardour7/scripts/ondrel-peak-probe.lua" <<'EOF'
ardour {
	["type"]    = "dsp",
	name        = "Ondrel Peak Probe",
	category    = "Utility",
	license     = "GPL",
	author      = "Ondrel Durud tests",
	description = [[Passes stereo audio through, keeping the largest magnitude and the number of samples seen]]
}

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

function dsp_init (rate)
	self:shmem ():allocate (2)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	local seen = self:shmem ():to_float (0):array ()
	for c = 1, 2 do
		seen[1] = ARDOUR.DSP.compute_peak (ins[c], n_samples, seen[1])
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
	end
	seen[2] = seen[2] + n_samples
end
EOF

cat >"$work/pass-through.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
-- Each capture port of this device plays a sine of its own (capture_5 is 1 kHz at -18 dBFS).
AudioEngine:set_device_name("Sine Wave 1K, 1/3 Oct")
AudioEngine:set_sample_rate(48000)
AudioEngine:set_buffer_size(256)
assert(AudioEngine:start(false) == 0, "the dummy audio engine did not start")
local session = create_session("$work/session", "session", 48000)
assert(session, "no session")
local function new_track(name)
  return session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front()
end
local function probe(route)
  local processor = ARDOUR.LuaAPI.new_luaproc(session, "Ondrel Peak Probe")
  assert(not processor:isnil(), "the probe script was not found")
  assert(route:add_processor_by_index(processor, -1, nil, true) == 0, "the probe did not go onto " .. route:name())
  return processor:to_plugininsert():plugin(0):to_luaproc():shmem()
end

-- The plug-in goes onto its track before anything is connected: Ardour 7.3 crashed adding it to a track already
-- routed into a bus.
local device = new_track("Device")
local plugin = ARDOUR.LuaAPI.new_plugin(session, "$uri", ARDOUR.PluginType.LV2, "")
assert(not plugin:isnil(), "Ardour did not find the LV2 plug-in")
assert(device:add_processor_by_index(plugin, 0, nil, true) == 0, "the plug-in did not go onto the track")
local audio = ARDOUR.DataType("audio")
device:add_sidechain(plugin:to_plugininsert())
for pin = 0, 3 do
  local port = plugin:to_plugininsert():plugin(0):describe_io_port(audio, true, pin)
  print(string.format("input-pin\t%d\t%s", pin + 1, port.is_sidechain and "sidechain" or "main"))
end
local sidechain = plugin:to_plugininsert():sidechain_input()
print(string.format("sidechain-ports\t%d", sidechain:n_ports():n_audio()))
-- Whatever Ardour made, two ports carry the tones below, so that the pass-through is measured either way.
while sidechain:n_ports():n_audio() < 2 do sidechain:add_port("", nil, audio) end
local pins = plugin:to_plugininsert():input_map(0)
for pin = 0, 3 do
  local buffer = pins:get(audio, pin)
  print(string.format("pin-buffer\t%d\t%s", pin + 1, buffer < 4 and tostring(buffer + 1) or "none"))
end
pins = nil

local inverted = new_track("Inverted")
inverted:phase_control():set_phase_invert(0, true)
inverted:phase_control():set_phase_invert(1, true)
local sum = session:new_audio_route(2, 2, nil, 1, "Sum", ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front()
local plugin_output = probe(device)
local summed = probe(sum)
for c = 0, 1 do
  for _, track in ipairs({ device, inverted }) do
    track:input():audio(c):disconnect_all()
    track:input():audio(c):connect("system:capture_" .. (c + 1))
    track:output():audio(c):disconnect_all()
    track:output():audio(c):connect(sum:input():audio(c):name())
  end
  sidechain:audio(c):connect("system:capture_" .. (c + 3))
  print(string.format("sidechain-source\t%d\t%s", c + 1, tostring(sidechain:audio(c):connected_to("system:capture_" .. (c + 3)))))
  sum:output():audio(c):disconnect_all()
end
for _, track in ipairs({ device, inverted }) do
  track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
end

-- Measure at least a second of audio once the connections have settled (a loaded machine runs the dummy engine
-- slower than real time, so the wait ends on the count, within ten seconds).
ARDOUR.LuaAPI.usleep(300000)
plugin_output:clear()
summed:clear()
local a, s
for _ = 1, 100 do
  ARDOUR.LuaAPI.usleep(100000)
  a = plugin_output:to_float(0):array()
  s = summed:to_float(0):array()
  if a[2] >= 52000 and s[2] >= 52000 then break end
end
print(string.format("plugin-output\t%.9g\t%d", a[1], a[2]))
print(string.format("sum\t%.9g\t%d", s[1], s[2]))
plugin = nil; device = nil; inverted = nil; sum = nil; sidechain = nil
collectgarbage()
close_session()
EOF

if ! ardour7-lua "$work/pass-through.lua" >"$work/ardour.log" 2>&1; then
    echo "FAIL ardour7-lua exited with an error:"
    tail -n 20 "$work/ardour.log"
    exit 1
fi
measured="$(grep -E '^(plugin-output|sum|input-pin|sidechain-ports|pin-buffer|sidechain-source)' "$work/ardour.log")"
echo "$measured"

failures=0
expect() {
    if [[ "$2" == 1 ]]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
expect "the plug-in shows two main and two sidechain input pins" \
    "$([[ "$(grep '^input-pin' <<<"$measured" | cut -f 3 | paste -sd ' ')" == "main main sidechain sidechain" ]] && echo 1)"
expect "adding a sidechain gives it two ports" "$(grep -c -x 'sidechain-ports	2' <<<"$measured")"
expect "Ardour feeds the track to pins 1 and 2 and the sidechain to pins 3 and 4" \
    "$([[ "$(grep '^pin-buffer' <<<"$measured" | cut -f 3 | paste -sd ' ')" == "1 2 3 4" ]] && echo 1)"
expect "the sidechain's two ports are connected to the dummy device's third and fourth test signals" \
    "$([[ "$(grep '^sidechain-source' <<<"$measured" | cut -f 3 | paste -sd ' ')" == "true true" ]] && echo 1)"
read -r _ output_peak output_samples < <(grep '^plugin-output' <<<"$measured")
read -r _ sum_peak sum_samples < <(grep '^sum' <<<"$measured")
expect "the plug-in's output carries the tones (peak $output_peak over $output_samples samples)" \
    "$(awk -v p="$output_peak" -v n="$output_samples" 'BEGIN { print (p > 0.05 && n >= 48000) ? 1 : 0 }')"
expect "output minus main input is exactly zero (peak $sum_peak over $sum_samples samples)" \
    "$(awk -v p="$sum_peak" -v n="$sum_samples" 'BEGIN { print (p == 0 && n >= 48000) ? 1 : 0 }')"
exit $((failures > 0))
