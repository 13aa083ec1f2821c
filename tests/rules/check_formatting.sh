#!/usr/bin/env bash
# Every C++ file follows .clang-format.
set -euo pipefail
root=${1:-.}
cd "$root"
mapfile -t files < <(find core shell tests bench -name '*.cpp' -o -name '*.h' | sort)
((${#files[@]})) || exit 0
clang-format --dry-run --Werror "${files[@]}"
