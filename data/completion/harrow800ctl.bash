# bash completion for harrow800ctl. The names come from harrow800ctl itself (--names), so
# they are always those of the installed version.
_harrow800ctl() {
    local cur prev words cword
    _init_completion || return
    local names
    case $prev in
        --profile) COMPREPLY=($(compgen -W "$(harrow800ctl --names profiles)" -- "$cur")); return ;;
        --speed | --brightness) COMPREPLY=($(compgen -W "0 1 2 3" -- "$cur")); return ;;
        --names) COMPREPLY=($(compgen -W "commands effects functions keys rates profiles" -- "$cur")); return ;;
        --sim-memory) _filedir; return ;;
        --hid-socket) _filedir; return ;;
        --config-dir | --data-dir) _filedir -d; return ;;
        --color) COMPREPLY=($(compgen -W "multi" -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--no-apply --json --profile --color --speed --brightness
            --enable --disable --current --simulate --sim-memory --hid-socket --config-dir
            --data-dir --names --help --version" -- "$cur"))
        return
    fi
    # The command and its arguments, options left out.
    local args=() i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --profile | --color | --speed | --brightness | --sim-memory | --hid-socket | \
                --config-dir | --data-dir | --names) ((i++)) ;;
            -*) ;;
            *) args+=("${words[i]}") ;;
        esac
    done
    case ${#args[@]} in
        0) names=$(harrow800ctl --names commands) ;;
        1)
            case ${args[0]} in
                set) names=$(printf '%s\n' dpi rate light button) ;;
                profile | export | import | reset) names=$(harrow800ctl --names profiles) ;;
                firmware) _filedir; return ;;
            esac
            ;;
        2)
            case ${args[0]}:${args[1]} in
                set:dpi) names=$(harrow800ctl --names profiles) ;;
                set:rate) names=$(harrow800ctl --names rates) ;;
                set:light) names=$(harrow800ctl --names effects) ;;
                set:button) names=$(seq 1 8) ;;
                export:* | import:*) _filedir; return ;;
            esac
            ;;
        3)
            case ${args[0]}:${args[1]} in
                set:button) names=$(harrow800ctl --names functions) ;;
            esac
            ;;
        4)
            case ${args[0]}:${args[1]}:${args[3]} in
                set:button:key) names=$(harrow800ctl --names keys) ;;
            esac
            ;;
    esac
    local IFS=$'\n'
    COMPREPLY=($(compgen -W "$names" -- "$cur"))
}
complete -F _harrow800ctl harrow800ctl
