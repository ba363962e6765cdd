#!/usr/bin/env bash
# Formats every tracked C++ source and header with the repository's .clang-format.
#   tools/format.sh          rewrite the files in place
#   tools/format.sh --check  change nothing; list each unformatted file and fail
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "format: $clang_format not found" >&2
  exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0

case "${1:-}" in
  "") printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" -i ;;
  --check)
    # One run over all files; its complaints name each file as "path:line:col: error".
    out=$(printf '%s\0' "${files[@]}" |
          xargs -0 -n 50 "$clang_format" --dry-run --Werror 2>&1 >/dev/null) && exit 0
    bad=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$out" | cut -d: -f1 | sort -u)
    [ -n "$bad" ] || bad=$out
    sed 's/^/format: not formatted: /' <<<"$bad" >&2
    echo "format: run ./dev format" >&2
    exit 1
    ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac
