#!/usr/bin/env bash
# core/ is the portable engine: it must never include a Qt header.
set -euo pipefail
root=${1:-.}
hits=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]|Qt[A-Za-z]*/)' "$root/core" || true)
if [[ -n "$hits" ]]; then
    echo "core/ includes Qt headers:" >&2
    echo "$hits" >&2
    exit 1
fi
