#!/usr/bin/env bash
# Builds the plug-in, installs "Ondrel Durud.vst3" into ~/.vst3 (where Linux hosts look for VST3 plug-ins) and checks the
# installed bundle through a VST3 host, printing what the host sees.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$ONDREL_SOURCE_DIR/tools/setup.sh"
mkdir -p "$CCACHE_DIR"

build_dir="${ONDREL_BUILD_ROOT:-$ONDREL_SOURCE_DIR/build}/release"
build_log="$build_dir/main-job-build.log"
mkdir -p "$build_dir"
echo "Building the plug-in (log: $build_log)"
if ! { cmake -S "$ONDREL_SOURCE_DIR" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build_dir" --parallel "$ONDREL_JOBS" --target OndrelDurud_VST3 OndrelDurud_Standalone ondrel_host_check; } >"$build_log" 2>&1; then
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
