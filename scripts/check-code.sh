#!/usr/bin/env bash
# The gates that need no build, run first by CI so that they fail fast:
# every C++ file of ours formatted as .clang-format says (with Debian 12's
# clang-format 14, which CI runs: other versions wrap some lines differently),
# and no folder including a folder above its own (scripts/check-layers.py).
# Both run even when the first fails, so one run names everything.
# The third gate, -Wshadow -Wpedantic and the rest with BREVANTO_WERROR=ON,
# is in the builds themselves.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test

status=0

clang_format=clang-format
if command -v clang-format-14 >/dev/null; then clang_format=clang-format-14; fi
version=$("$clang_format" --version)
if [[ ! $version =~ version\ 14\. ]]; then
  echo "check-code: $version is not CI's clang-format 14; its verdict may differ from CI's" >&2
fi
mapfile -d '' files < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0 | sort -z)
if findings=$("$clang_format" --dry-run -Werror "${files[@]}" 2>&1); then
  echo "check-code: ${#files[@]} C++ files formatted"
else
  echo "$findings" >&2
  unformatted=$(sed -n 's/^\([^ :]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$findings" | sort -u | paste -sd ' ')
  echo "check-code: not formatted as .clang-format says; to mend: $clang_format -i ${unformatted:-FILE...}" >&2
  status=1
fi

python3 scripts/check-layers.py || status=1

exit $status
