#!/usr/bin/env bash
# Prints "VST3 <path of the module>" or "LV2 <URI>" for each Ondrel Durud plug-in Ardour lists when started without
# VST3_PATH or LV2_PATH, that is from its default search folders (~/.vst3, /usr/lib/vst3, ... and ~/.lv2, /usr/lib/lv2,
# ...). Ardour lists a VST3 bundle only after its scanner has cached it, as its plug-in manager does on a rescan:
# VST3_BUNDLE is scanned first.
# Usage: ardour-finds.sh VST3_BUNDLE
set -euo pipefail
bundle="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
unset VST3_PATH LV2_PATH

LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$bundle" >"$work/scan.log" 2>&1 ||
    { cat "$work/scan.log" >&2; exit 1; }
cat >"$work/list.lua" <<'LUA'
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(48000)
AudioEngine:set_buffer_size(256)
assert(AudioEngine:start(false) == 0, "the dummy audio engine did not start")
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.name == "Ondrel Durud" and info.type == ARDOUR.PluginType.VST3 then print("found VST3 " .. info.path) end
  -- Ardour keeps no path for LV2 plug-ins: the URI tells which one it is.
  if info.name == "Ondrel Durud" and info.type == ARDOUR.PluginType.LV2 then print("found LV2 " .. info.unique_id) end
end
AudioEngine:stop(false)
LUA
ardour7-lua "$work/list.lua" 2>&1 | sed -n "s/^found //p" | sort
