#!/usr/bin/env bash
# Times a clean build of one tree the way its `club` script configures it, with no compiler
# cache, so two trees can be compared side by side:
#   tools/timebuild.sh TREE asan|release [JOBS] [TARGET]
# asan builds everything (as `./club test` does); release builds TARGET (default: all).
# Prints "TREE MODE SECONDS" and leaves the build in TREE/build/time-MODE (.ninja_log included).
set -euo pipefail
tree=$(cd "${1:?tree}" && pwd); mode=${2:?asan or release}; jobs=${3:-2}; target=${4:-all}
dir=$tree/build/time-$mode
case "$mode" in
  asan) args=(-DCMAKE_BUILD_TYPE=Debug -DNC_SANITIZE=ON) ;;
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "timebuild: mode is asan or release" >&2; exit 2 ;;
esac
# A tree whose club script says how it configures (the compiler included) is built that way;
# an older one's club configured as above.
if told=$("$tree/club" cmake-args "$mode" 2>/dev/null); then
  read -r -d '' -a args <<<"$told" || true
fi
rm -rf "$dir"
export CCACHE_DISABLE=1
cmake -S "$tree" -B "$dir" -G Ninja "${args[@]}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
start=$(date +%s%N)
cmake --build "$dir" -j "$jobs" --target "$target" >"$dir/build.out" 2>&1 || { tail -n 30 "$dir/build.out" >&2; exit 1; }
end=$(date +%s%N)
ms=$(( (end - start) / 1000000 ))
printf '%s %s %d.%d\n' "$tree" "$mode" $((ms / 1000)) $((ms % 1000 / 100))
