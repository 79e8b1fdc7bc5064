#!/usr/bin/env bash
# Ardour with the LV2 build: one headless run creates a session, puts the plug-in on a track, changes parameters and
# saves; a second run reopens the session, changes one more and saves again. The state the reopened plug-in then hands
# to Ardour must hold every change: Ardour keeps no values of its own for these parameters, so they can only have come
# back through the plug-in's LV2 state.
# Usage: ardour-lv2-session.sh BUNDLE URI PARAMETER_TABLE_PROGRAM STATE_VALUES_PROGRAM
set -euo pipefail
bundle="$1" uri="$2" table_program="$3" state_values_program="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2" "$work/config"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/"
export LV2_PATH="$work/lv2" XDG_CONFIG_HOME="$work/config"
session="$work/session"

# Changed before the first save (parameter ID, plain value; none of them at its default), then after reopening.
first_changes="scaleX -6.5
latencyY 12.25
smoothing 80
captureAlgorithm 0
captureLength 3"
reopened_changes="timeWindow 4"

source "$(dirname "${BASH_SOURCE[0]}")/same.sh"

# Lua that sets the plug-in's parameters (Ardour's property controls named "property-URI:ID") from "ID value" lines.
lua_changes() {
    echo "local changes = {"
    while read -r id value; do echo "  [\"property-$uri:$id\"] = $value,"; done <<<"$1"
    echo "}"
}

lua_prelude='
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(48000)
AudioEngine:set_buffer_size(256)
assert(AudioEngine:start(false) == 0, "the dummy audio engine did not start")

-- Sets the changes through the control Ardour made for each parameter and prints every property control it offers.
local function apply(insert, changes)
  local automatable = insert:to_automatable()
  for parameter in automatable:all_automatable_params():iter() do
    local control = automatable:automation_control(parameter, false)
    local value = changes[control:name()]
    if value ~= nil then
      control:set_value(value, PBD.GroupControlDisposition.NoGroup)
      changes[control:name()] = nil
    end
    -- Lua has no name for the property automation type; Ardour names these controls "property-" and the URI.
    if control:name():find("^property%-") then
      local d = control:desc()
      print(string.format("property\t%s\t%g\t%g\t%g", d.label, d.lower, d.upper, d.normal))
    end
  end
  for name in pairs(changes) do error("no control " .. name) end
  -- The changes reach the plug-in as patch messages in the next process cycles.
  ARDOUR.LuaAPI.usleep(500000)
end
'

cat >"$work/create.lua" <<EOF
$lua_prelude
$(lua_changes "$first_changes")
local session = create_session("$session", "session", 48000)
assert(session, "no session")
local track = session:new_audio_track(2, 2, nil, 1, "Device", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front()
local plugin = ARDOUR.LuaAPI.new_plugin(session, "$uri", ARDOUR.PluginType.LV2, "")
assert(not plugin:isnil(), "Ardour did not find the LV2 plug-in")
assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "the plug-in did not go onto the track")
print("inserted\t" .. plugin:to_plugininsert():plugin(0):name())
apply(plugin:to_plugininsert(), changes)
session:save_state("", false, false, false, false, false)
plugin = nil; track = nil
collectgarbage()
close_session()
EOF

cat >"$work/reopen.lua" <<EOF
$lua_prelude
$(lua_changes "$reopened_changes")
local session = load_session("$session", "session")
assert(session, "the session did not reopen")
local found = 0
for route in session:get_routes():iter() do
  local plugin = route:nth_plugin(0)
  if not plugin:isnil() and plugin:to_plugininsert():plugin(0):unique_id() == "$uri" then
    found = found + 1
    print("reopened\t" .. route:name() .. "\t" .. plugin:to_plugininsert():plugin(0):name())
    apply(plugin:to_plugininsert(), changes)
  end
  plugin = nil
end
route = nil
assert(found == 1, "found the plug-in " .. found .. " times")
session:save_state("", false, false, false, false, false)
collectgarbage()
close_session()
EOF

run_ardour() {
    local script="$1" log="$work/$(basename "$1" .lua).log"
    if ! ardour7-lua "$script" >"$log" 2>&1; then
        echo "FAIL ardour7-lua $(basename "$script") exited with an error:" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
    grep -E '^(inserted|reopened|property)' "$log" || true
}

table="$("$table_program")"
offered="$(awk -F '\t' '{ printf "property\t%s\t%g\t%g\t%g\n", $2, $3, $4, $5 }' <<<"$table")"

created="$(run_ardour "$work/create.lua")"
echo "$created"
same "Ardour inserts the plug-in found through LV2_PATH" "inserted	Ondrel Durud" "$(grep '^inserted' <<<"$created")"
same "Ardour offers the nine parameters with their names, ranges and defaults" "$offered" \
    "$(grep '^property' <<<"$created")"

reopened="$(run_ardour "$work/reopen.lua")"
same "the reopened session holds the plug-in on its track" "reopened	Device	Ondrel Durud" \
    "$(grep '^reopened' <<<"$reopened")"

# Ardour writes a new state folder for the plug-in whenever the state it hands over differs from the last one.
latest_state="$(ls -d "$session"/plugins/*/state*/state.ttl | sort -V | tail -n 1)"
echo "Latest plug-in state: ${latest_state#"$work/"}"
state_string="$(sed -n "s|.*<$uri:StateString> \"\(.*\)\".*|\1|p" "$latest_state")"
expected="$(awk -F '\t' -v changes="$first_changes
$reopened_changes" '
    BEGIN { n = split(changes, lines, "\n"); for (i = 1; i <= n; ++i) { split(lines[i], f, " "); v[f[1]] = f[2] } }
    { printf "%s %g\n", $1, ($1 in v) ? v[$1] : $5 }' <<<"$table")"
actual="$("$state_values_program" <<<"$state_string" | awk '{ printf "%s %g\n", $1, $2 }')"
same "after reopening, the plug-in's state holds every change and the defaults of the others" "$expected" "$actual"

exit $((failures > 0))
