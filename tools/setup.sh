#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Idempotent and quiet when all is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source juce-tools
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libflac-dev libvorbis-dev libogg-dev libcurl4-openssl-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxtst-dev libxdamage-dev libasound2-dev
    xvfb xauth x11-utils
    ardour
    # LV2 host checks: lilv's tools and serd's parser, jalv on a dummy JACK server, and screenshots (xwd, netpbm).
    lilv-utils serdi jalv jackd2 x11-apps netpbm
    # Devices nobody here wrote, run on files through lv2apply: Steve Harris's LV2 effects.
    swh-lv2
    # The capture tests' device under test: a JACK client built against libjack...
    libjack-jackd2-dev
    # ... and the same device as an ALSA device, through the jack PCM plug-in.
    libasound2-plugins
    # Packages: CPack's Debian generator (dpkg-shlibdeps, file), the man page (help2man, man-db), lintian.
    dpkg-dev file help2man man-db lintian
    # The LV2 project's own bundle validator (lv2_validate) and the checker it runs (sord_validate).
    lv2-dev sordi
    # The update check's https tests: a local TLS server and its self-signed certificate; the system's trust store.
    openssl ca-certificates
)

# The fonts come from npm packages; a machine whose nodejs already ships npm needs nothing more.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # jackd2 asks whether to raise real-time limits; the tests run JACK without real-time scheduling.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
