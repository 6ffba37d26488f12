#!/usr/bin/env bash
# Frame figures of the full club as CI's software renderer draws it: 720x1280 under Xvfb,
# Mesa's llvmpipe with two raster threads. Every binary given renders the shot set
# (`play --shots`) at the same time as the others, so a before/after pair meets the same
# machine load; the full club's line (mean, p95, draw calls, instances) is printed per binary.
#   tools/frames.sh [BINARY ...]        default: build/release/nightclub
#   FRAMES_THREADS=N tools/frames.sh    raster threads (default 2, as CI; "all": Mesa's own
#                                       choice, one per core)
# The pictures land in build/frames/N/ (N: the binary's place in the list).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
[ $# -gt 0 ] || set -- build/release/nightclub
command -v xvfb-run >/dev/null || { echo "frames: xvfb-run is missing (./club installs xvfb)" >&2; exit 1; }
out=build/frames
threads=${FRAMES_THREADS:-2}
[[ $threads == all || $threads =~ ^[0-9]+$ ]] || { echo "frames: FRAMES_THREADS is a number or all" >&2; exit 2; }
lp=(LP_NUM_THREADS="$threads")
[ "$threads" = all ] && lp=()
mkdir -p "$out"
pids=()
i=0
for bin in "$@"; do
  [ -x "$bin" ] || { echo "frames: $bin is not an executable" >&2; exit 2; }
  i=$((i + 1))
  rm -rf "${out:?}/$i"
  env -u LP_NUM_THREADS LIBGL_ALWAYS_SOFTWARE=1 "${lp[@]}" xvfb-run -a -s "-screen 0 720x1280x24" \
    "$bin" play --content content --shots "$out/$i" >"$out/$i.log" 2>&1 &
  pids+=($!)
done
failed=0
i=0
for bin in "$@"; do
  i=$((i + 1))
  wait "${pids[$((i - 1))]}" || { echo "frames: $bin failed, see $out/$i.log" >&2; failed=1; }
  line=$(grep -E '^shots: full club' "$out/$i.log" | tail -n 1 || true)
  printf '%-40s %s\n' "$bin" "${line#shots: }"
  grep -E '^shots: 0[1-5]_' "$out/$i.log" | sed 's/^shots: /    /' || true
done
exit $failed
