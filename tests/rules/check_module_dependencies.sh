#!/usr/bin/env bash
# Every folder under core/ is a module. A module includes its own headers and those of the
# modules on its line below, nothing else: no sideways reach (a name rule or a background
# helper shared by two modules lives in foundation, the interface of an outside service in
# services), and nothing from shell/, tests/ or bench/. The graph has no cycle; this script
# reads it from these comment lines and checks that too, so the comment is the rule.
#
# Module graph (module: the modules it may use):
#   foundation:
#   services:   foundation
#   net:        foundation services
#   store:      foundation services
#   player:     foundation services
#   downloads:  foundation services net store
#   browser:    foundation services net store downloads
#   files:      foundation services net player
#   app:        foundation services net store player downloads browser files
#
# A new module gets its line here first; the check refuses a folder it does not know.
set -euo pipefail
root=${1:-.}

declare -A uses
while read -r module deps; do
    uses[$module]=" $deps "
done < <(sed -n 's/^#   \([a-z]*\): *\(.*\)$/\1 \2/p' "${BASH_SOURCE[0]}")

status=0

# The graph itself: a module may only use modules that are in it, and peeling off the
# modules whose uses are all peeled already must end with nothing left (else a cycle).
declare -A done_
progress=1
while ((progress)); do
    progress=0
    for module in "${!uses[@]}"; do
        [[ -n ${done_[$module]:-} ]] && continue
        ready=1
        for dep in ${uses[$module]}; do
            if [[ -z ${uses[$dep]+x} ]]; then
                echo "module graph: $module uses $dep, which is not in the graph" >&2
                status=1
                ready=0
            elif [[ -z ${done_[$dep]:-} ]]; then
                ready=0
            fi
        done
        if ((ready)); then
            done_[$module]=1
            progress=1
        fi
    done
done
for module in "${!uses[@]}"; do
    if [[ -z ${done_[$module]:-} ]]; then
        echo "module graph: $module is part of a cycle (or uses a module missing from the graph)" >&2
        status=1
    fi
done

for folder in "$root"/core/*/; do
    module=$(basename "$folder")
    if [[ -z ${uses[$module]+x} ]]; then
        echo "core/$module/ is not in the module graph of tests/rules/check_module_dependencies.sh" >&2
        status=1
    fi
done

# Every include of a project header, as file:line:header.
while IFS=: read -r file line header; do
    relative=${file#"$root"/}
    module=${relative#core/}
    module=${module%%/*}
    [[ -z ${uses[$module]+x} ]] && continue
    case $header in
    core/*/*)
        target=${header#core/}
        target=${target%%/*}
        if [[ $target != "$module" && ${uses[$module]} != *" $target "* ]]; then
            echo "$relative:$line: $module may not include $header ($module may use:${uses[$module]% })" >&2
            status=1
        fi
        ;;
    shell/* | tests/* | bench/* | *../*)
        echo "$relative:$line: core may not include $header" >&2
        status=1
        ;;
    esac
done < <(grep -rnoE '^\s*#\s*include\s*[<"][^>"]+' --include='*.h' --include='*.cpp' "$root/core" |
    sed -E 's/^([^:]*):([0-9]+):\s*#\s*include\s*[<"]/\1:\2:/')

if ((status)); then
    echo "The module graph is stated at the top of tests/rules/check_module_dependencies.sh." >&2
fi
exit $status
