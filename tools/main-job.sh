#!/usr/bin/env bash
# Builds the plug-in and the measurement tool, installs "Ondrel Durud.vst3" into ~/.vst3 (where Linux hosts look for VST3
# plug-ins) and ondrel-durud onto the PATH, checks the installed bundle through a VST3 host, printing what the host sees,
# and runs "ondrel-durud demo" in a fresh folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ondrel_prepare_machine

build_dir="$ONDREL_BUILD_ROOT/release"
build_log="$build_dir/main-job-build.log"
mkdir -p "$build_dir"
echo "Building the plug-in and ondrel-durud (log: $build_log)"
if ! { ondrel_configure "$build_dir" Release &&
       cmake --build "$build_dir" --parallel "$ONDREL_JOBS" --target OndrelDurud_VST3 OndrelDurud_Standalone ondrel_host_check ondrel-durud; } >"$build_log" 2>&1; then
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

bin_dir="${ONDREL_BIN_DIR:-/usr/local/bin}"
mkdir -p "$bin_dir"
install -m 755 "$build_dir/tools/ondrel-durud/ondrel-durud" "$bin_dir/ondrel-durud"
echo "Installed $bin_dir/ondrel-durud"

demo_dir="$(mktemp -d "${TMPDIR:-/tmp}/ondrel-durud-demo.XXXXXX")"
echo "Running ondrel-durud demo in $demo_dir"
(cd "$demo_dir" && PATH="$bin_dir:$PATH" ondrel-durud demo)
