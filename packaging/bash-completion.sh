#!/usr/bin/env bash
# Writes the bash completion of ondrel-durud from the program's own help texts: its commands, each command's options,
# the choices an option lists (--algorithm=ODR|Mean) and file names where the help asks for a file (of the extension
# it names). Usage: bash-completion.sh TOOL OUTPUT
set -euo pipefail
tool="$1" output="$2"
source "$(dirname "${BASH_SOURCE[0]}")/help-texts.sh"

commands="$(ondrel_help_commands "$tool" | cut -d' ' -f1 | xargs)"
[[ -n "$commands" ]] || { echo "no commands in $tool --help" >&2; exit 1; }

# What completes a value or a file argument written as SPEC in a help text: "choices A B", "files EXT", "files" or
# nothing (a number or a name).
value_kind() {
    local spec="$1"
    if [[ "$spec" == *"|"* ]]; then
        echo "choices ${spec//|/ }"
    elif [[ "$spec" =~ \.([a-z0-9]+)$ ]]; then
        echo "files ${BASH_REMATCH[1]}"
    elif [[ "$spec" == *FILE* ]]; then
        echo "files"
    fi
}

# The completion function's call for a "files [EXT]" kind.
files_call() {
    local ext
    read -r _ ext <<<"$1"
    echo "_ondrel_durud_files${ext:+ $ext}"
}

{
    echo "# bash completion for ondrel-durud, generated from its help texts by packaging/bash-completion.sh."
    echo "_ondrel_durud() {"
    echo '    local cur="${COMP_WORDS[COMP_CWORD]}" option="" command="" i'
    echo '    # "=" is a word of its own in bash: --algorithm=O arrives as "--algorithm" "=" "O".'
    echo '    if [[ "$cur" == "=" ]]; then option="${COMP_WORDS[COMP_CWORD - 1]}"; cur=""'
    echo '    elif ((COMP_CWORD > 1)) && [[ "${COMP_WORDS[COMP_CWORD - 1]}" == "=" ]]; then option="${COMP_WORDS[COMP_CWORD - 2]}"; fi'
    echo '    for ((i = 1; i < COMP_CWORD; i++)); do'
    echo '        case "${COMP_WORDS[i]}" in -* | =) ;; *) [[ "${COMP_WORDS[i - 1]}" == "=" ]] || { command="${COMP_WORDS[i]}"; break; } ;; esac'
    echo '    done'
    echo '    _ondrel_durud_files() { local IFS=$'"'"'\n'"'"'; COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "${1:+!*.$1}" -- "$cur")); compopt -o filenames; }'
    echo '    case "$command" in'
    echo "        \"\")"
    echo "            COMPREPLY=(\$(compgen -W \"$commands help --help --version\" -- \"\$cur\")) ;;"
    echo "        help)"
    echo "            COMPREPLY=(\$(compgen -W \"$commands\" -- \"\$cur\")) ;;"
    for command in $commands; do
        options=()
        arms=()
        declare -A seen=()
        while read -r option; do
            name="${option%%=*}"
            [[ -z "${seen[$name]:-}" ]] || continue
            seen[$name]=1
            if [[ "$option" == *=* ]]; then
                options+=("$name=")
                kind="$(value_kind "${option#*=}")"
                case "$kind" in
                    choices*) arms+=("                $name) COMPREPLY=(\$(compgen -W \"${kind#choices }\" -- \"\$cur\")) ;;") ;;
                    files*) arms+=("                $name) $(files_call "$kind") ;;") ;;
                esac
            else
                options+=("$name")
            fi
        done < <(ondrel_help_options "$tool" "$command")
        unset seen

        # The files the usage line names, other than option values: X_FILE, FILE.tfunc...
        usage="$("$tool" "$command" --help | sed -n 's/^ *\(Usage: *\)\{0,1\}ondrel-durud '"$command"' //p')"
        file_kind=""
        for word in $usage; do
            [[ "$word" == [-[]* ]] && continue
            kind="$(value_kind "$word")"
            [[ "$kind" == files* ]] && file_kind="$kind"
        done

        echo "        $command)"
        echo '            case "$option" in'
        printf '%s\n' "${arms[@]}"
        echo '                "") if [[ "$cur" == -* ]]; then'
        echo "                        COMPREPLY=(\$(compgen -W \"${options[*]}\" -- \"\$cur\"))"
        echo '                        [[ "${COMPREPLY[0]:-}" == *= ]] && compopt -o nospace'
        if [[ -n "$file_kind" ]]; then
            echo "                    else $(files_call "$file_kind"); fi ;;"
        else
            echo "                    fi ;;"
        fi
        echo '            esac ;;'
    done
    echo '    esac'
    echo '}'
    echo 'complete -F _ondrel_durud ondrel-durud'
} >"$output"
bash -n "$output"
