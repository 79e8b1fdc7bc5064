#!/usr/bin/env bash
# Opens the LV2 build's own editor in jalv.gtk3 (an LV2 host that embeds X11 plug-in UIs through suil) on the X server
# of the test run, with a private JACK server on its dummy driver, takes a screenshot and closes jalv as a user would.
# Checks that jalv loads the plug-in's UI, that the editor's window paints, and that jalv survives and exits cleanly.
# Usage: jalv-editor.sh BUNDLE URI SCREENSHOT_DIR   (needs DISPLAY)
set -euo pipefail
bundle="$1" uri="$2" screenshots="$3"

work="$(mktemp -d)"
jack_pid="" jalv_pid=""
cleanup() {
    [[ -n "$jalv_pid" ]] && kill -KILL "$jalv_pid" 2>/dev/null
    [[ -n "$jack_pid" ]] && kill -TERM "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/lv2" "$work/home" "$screenshots"
# A home of its own: the editor shows the default look whatever the other host tests stored in theirs.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/"
export LV2_PATH="$work/lv2"

failures=0
expect() {
    if [[ "$2" == 1 ]]; then echo "ok   $1"; else echo "FAIL $1${3:+: $3}"; failures=$((failures + 1)); fi
}

# A JACK server of its own, so that the test neither needs nor disturbs one the machine runs.
export JACK_DEFAULT_SERVER="ondrel-lv2-test-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
if ! jack_wait -w -t 20 >/dev/null 2>&1; then
    echo "FAIL the dummy JACK server did not start:"
    cat "$work/jackd.log"
    exit 1
fi

jalv.gtk3 --ui-uri="$uri:UI" "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!

# The host's top-level window, then the deepest window inside it: the editor's own X window.
find_windows() { xwininfo -root -tree 2>/dev/null | awk -v title="\"Ondrel Durud\":" '
    index($0, title) { inside = 1; depth = match($0, /[^ ]/); print "top", $1; next }
    inside && match($0, /[^ ]/) <= depth { inside = 0 }
    inside && $1 ~ /^0x/ && match($0, /[^ ]/) > deepest_indent { deepest_indent = match($0, /[^ ]/); deepest = $1 }
    END { if (deepest != "") print "editor", deepest }'; }
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    windows="$(find_windows)"
    grep -q '^editor' <<<"$windows" && break
    sleep 0.2
done
expect "jalv loads the plug-in's own X11 UI" "$(grep -c "^UI: *$uri:UI\$" "$work/jalv.log")"
top="$(awk '$1 == "top" { print $2 }' <<<"${windows:-}")"
editor="$(awk '$1 == "editor" { print $2 }' <<<"${windows:-}")"
expect "a window titled Ondrel Durud with the editor embedded in it" "$([[ -n "$top" && -n "$editor" ]] && echo 1)"

if [[ -n "$editor" ]]; then
    # Let the editor paint its first frames.
    sleep 2
    size="$(xwininfo -id "$editor" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
    expect "the editor's window has at least the editor's minimum size, 600 by 400 ($size)" \
        "$(awk -F x '{ print ($1 >= 600 && $2 >= 400) ? 1 : 0 }' <<<"$size")"
    xwd -silent -id "$top" | xwdtopnm 2>/dev/null | pnmtopng >"$screenshots/jalv-lv2-editor.png"
    echo "Screenshot: $screenshots/jalv-lv2-editor.png"
    # A blank or unpainted window has one or two colours; the editor's plot, text and icons have hundreds.
    colours="$(xwd -silent -id "$editor" | xwdtopnm 2>/dev/null | ppmhist -noheader | wc -l)"
    expect "the editor paints ($colours colours)" "$((colours >= 50))"
fi

alive=0
kill -0 "$jalv_pid" 2>/dev/null && alive=1
expect "jalv is still running with the editor open" "$alive" "$(tail -n 5 "$work/jalv.log")"
if ((alive)); then
    # Closing as a user would (jalv quits on SIGINT as on its window's close): the editor and the plug-in are
    # destroyed; a crash there shows as an exit status above 128.
    kill -INT "$jalv_pid"
    status=0
    for _ in $(seq 100); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$jalv_pid" 2>/dev/null; then
        status=timeout
    else
        wait "$jalv_pid" || status=$?
    fi
    jalv_pid=""
    expect "jalv closes the editor and exits cleanly" "$([[ "$status" == 0 ]] && echo 1)" "exit status $status"
fi
echo "jalv said:"
sed 's/^/    /' "$work/jalv.log"

exit $((failures > 0))
