#!/usr/bin/env bash
# Builds the plug-in and the measurement tool, installs "Ondrel Durud.vst3" into ~/.vst3 and "Ondrel Durud.lv2" into
# ~/.lv2 (where Linux hosts look for VST3 and LV2 plug-ins) and ondrel-durud onto the PATH, checks both installed bundles
# as hosts see them, printing what the hosts see, and runs "ondrel-durud demo" in a fresh folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ondrel_prepare_machine

build_dir="$ONDREL_BUILD_ROOT/release"
build_log="$build_dir/main-job-build.log"
mkdir -p "$build_dir"
echo "Building the plug-in and ondrel-durud (log: $build_log)"
if ! { ondrel_configure "$build_dir" Release &&
       cmake --build "$build_dir" --parallel "$ONDREL_JOBS" --target OndrelDurud_VST3 OndrelDurud_LV2 OndrelDurud_Standalone ondrel_host_check ondrel_parameter_table ondrel-durud; } >"$build_log" 2>&1; then
    tail -n 40 "$build_log"
    echo "The build failed; the whole log is in $build_log" >&2
    exit 1
fi

bundle_name="Ondrel Durud.vst3"
installed="$HOME/.vst3/$bundle_name"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -R "$build_dir/OndrelDurud_artefacts/Release/VST3/$bundle_name" "$installed"
echo "Installed $installed"

"$build_dir/tools/host-check/ondrel_host_check_artefacts/Release/ondrel_host_check" "--bundle=$installed"

lv2_name="Ondrel Durud.lv2"
lv2_installed="$HOME/.lv2/$lv2_name"
mkdir -p "$HOME/.lv2"
rm -rf "$lv2_installed"
cp -R "$build_dir/OndrelDurud_artefacts/Release/LV2/$lv2_name" "$lv2_installed"
echo "Installed $lv2_installed"
lv2_uri="$(sed -n 's/^set(ONDREL_LV2_URI "\(.*\)")$/\1/p' "$ONDREL_SOURCE_DIR/cmake/Plugin.cmake")"
echo "Checking $lv2_installed as LV2 hosts see it"
bash "$ONDREL_SOURCE_DIR/tests/host/lv2-bundle.sh" "$lv2_installed" "$lv2_uri" \
    "$build_dir/tests/host/ondrel_parameter_table"

bin_dir="${ONDREL_BIN_DIR:-/usr/local/bin}"
mkdir -p "$bin_dir"
install -m 755 "$build_dir/tools/ondrel-durud/ondrel-durud" "$bin_dir/ondrel-durud"
echo "Installed $bin_dir/ondrel-durud"

demo_dir="$(mktemp -d "${TMPDIR:-/tmp}/ondrel-durud-demo.XXXXXX")"
echo "Running ondrel-durud demo in $demo_dir"
(cd "$demo_dir" && PATH="$bin_dir:$PATH" ondrel-durud demo)
