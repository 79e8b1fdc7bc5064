# Sourced by the scripts that turn ondrel-durud's own help texts into its man page and bash completion, so that the
# two follow the program whatever commands and options it gains.

# The commands in the "Commands:" block of `TOOL --help`, one a line: "NAME DESCRIPTION".
ondrel_help_commands() {
    "$1" --help | awk '/^Commands:/ { inside = 1; next } inside && NF == 0 { exit } inside { print }' |
        sed -E 's/^ +//; s/ {2,}/ /'
}

# The options a command takes, one a line as its --help text writes them: "--name", "--name=VALUE" or "-o". Only
# the usage lines and the option column of the "Options:" block (an option indented at most four spaces) count: the
# prose and the descriptions' continuation lines may name other options.
ondrel_help_options() {
    "$1" "$2" --help |
        awk '/^ *(Usage: *)?ondrel-durud / { print; next }
             /^Options:/ { inside = 1; next }
             inside && NF == 0 { inside = 0 }
             inside && match($0, /^ +-/) && RLENGTH <= 5 { sub(/^ +/, ""); sub(/  .*/, ""); print }' |
        grep -oE -- '(^|[ [,])--?[a-zA-Z][a-zA-Z0-9-]*(=[^] ,]+)?' | sed -E 's/^[ [,]//' | sort -u
}
