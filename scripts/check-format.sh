#!/usr/bin/env bash
# Fails when a C++ source or header of the repository differs from what clang-format makes of
# it under the repository's .clang-format. Exits 77 (a skip) when clang-format is not
# installed. The files are the tracked *.cpp and *.h in a git checkout, and every *.cpp and *.h
# under the source folders otherwise (an unpacked release).
#
# Fix what it names with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "skipped: clang-format is not installed (scripts/install-deps.sh test installs it)"
  exit 77
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tools tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi
echo "$("$format" --version | head -1) over ${#files[@]} files"
if ! report=$("$format" --dry-run --Werror "${files[@]}" 2>&1); then
  echo "$report"
  echo "Not formatted (run clang-format -i on them):"
  grep -oE '^[^ :]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /'
  exit 1
fi
echo "every file formatted"
