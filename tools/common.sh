# Sourced by the project's scripts: where things live, the compiler cache, and the set-up and configure steps they share.
# The compiler cache lives outside the clone so fresh clones reuse it.
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/ondrel-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
ONDREL_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ONDREL_JOBS="${ONDREL_JOBS:-$(nproc)}"
ONDREL_BUILD_ROOT="${ONDREL_BUILD_ROOT:-$ONDREL_SOURCE_DIR/build}"

# Installs the Debian packages the build needs (quiet when all are present) and makes the compiler cache folder.
ondrel_prepare_machine() {
    bash "$ONDREL_SOURCE_DIR/tools/setup.sh"
    mkdir -p "$CCACHE_DIR"
}

# ondrel_configure FOLDER BUILD_TYPE [CMAKE_ARGS...]: configures a Ninja build of the project into FOLDER.
ondrel_configure() {
    local folder="$1" build_type="$2"
    shift 2
    cmake -S "$ONDREL_SOURCE_DIR" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
}

# Runs a command under a virtual display; -noreset keeps the atoms JUCE's windows look up alive between clients.
ondrel_with_display() {
    xvfb-run -a -s "-noreset -screen 0 1920x1080x24" "$@"
}
