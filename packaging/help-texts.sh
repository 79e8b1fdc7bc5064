# Sourced by the scripts that turn ondrel-durud's own help texts into its man page and bash completion, so that the
# two follow the program whatever commands and options it gains.

# The commands in the "Commands:" block of `TOOL --help`, one a line: "NAME DESCRIPTION".
ondrel_help_commands() {
    "$1" --help | awk '/^Commands:/ { inside = 1; next } inside && NF == 0 { exit } inside { print }' |
        sed -E 's/^ +//; s/ {2,}/ /'
}

# The options a command's --help text names, one a line as written there: "--name", "--name=VALUE" or "-o".
ondrel_help_options() {
    "$1" "$2" --help | grep -oE -- '(^|[ [,])--?[a-zA-Z][a-zA-Z0-9-]*(=[^] ,]+)?' | sed -E 's/^[ [,]//' | sort -u
}
