# Sourced by the host test scripts. same DESCRIPTION EXPECTED ACTUAL: passes when the two texts are equal, else prints
# both and counts a failure; a script ends with `exit $((failures > 0))`.
failures=0
same() {
    if [[ "$2" == "$3" ]]; then
        echo "ok   $1"
    else
        echo "FAIL $1"
        diff <(echo "$2") <(echo "$3") | sed 's/^/     /' || true
        failures=$((failures + 1))
    fi
}
