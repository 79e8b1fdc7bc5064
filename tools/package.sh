#!/usr/bin/env bash
# Builds the Debian package (ondrel-durud_<version>_amd64.deb) and the user tarball
# (ondrel-durud-<version>-linux-x86_64.tar.gz) with CPack from the Release build in build/release, reusing what is
# already built there, into build/release/packages. tests/package/check-packages.sh checks them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ondrel_prepare_machine

build_dir="$ONDREL_BUILD_ROOT/release"
log="$build_dir/package.log"
mkdir -p "$build_dir"
echo "Building the packages (log: $log)"
if ! { ondrel_configure "$build_dir" Release &&
       cmake --build "$build_dir" --parallel "$ONDREL_JOBS" --target ondrel_package_stage &&
       rm -rf "$build_dir/packages" &&
       (cd "$build_dir" && cpack -G DEB && cpack -G TGZ); } >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "Packaging failed; the whole log is in $log" >&2
    exit 1
fi
grep '^factory curve:' "$log" || true
for package in "$build_dir"/packages/*.deb "$build_dir"/packages/*.tar.gz; do
    echo "Built $package ($(du -k "$package" | cut -f1) KiB)"
done
