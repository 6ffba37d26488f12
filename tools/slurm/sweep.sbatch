#!/bin/bash
# A sweep (or sim --runs) spread over a Slurm cluster: an array job with one task per
# shard, then a merge job that starts once every shard finished well.
#
#   tools/slurm/sweep.sbatch submit OUT_DIR SHARDS -- sweep --minutes 30 --runs 16 --vary ...
#
# run on a login node from the project's root, submits both jobs and prints their ids.
# Each shard runs `nightclub ARGS --shard auto --report OUT_DIR/part-K.json`; the merge
# job writes OUT_DIR/summary.json (the summary one machine would write) and the pacing
# report OUT_DIR/pacing.svg and OUT_DIR/pacing.md. Logs: OUT_DIR/shard-K.log, merge.log.
# NIGHTCLUB names the binary (default: build/release/nightclub); CPUS the cores each
# shard asks for (default 1); extra sbatch options go in SBATCH_ARGS (partition, time).
#SBATCH --job-name=nightclub-sweep
set -euo pipefail

mode=${1:-}
case "$mode" in
  submit)
    [ $# -ge 4 ] && [ "$4" = "--" ] || { echo "usage: $0 submit OUT_DIR SHARDS -- sweep|sim ARGS..." >&2; exit 2; }
    out=$(mkdir -p "$2" && cd "$2" && pwd)
    shards=$3
    shift 4
    [[ $shards =~ ^[1-9][0-9]*$ ]] || { echo "$0: SHARDS must be a positive number, not '$shards'" >&2; exit 2; }
    NIGHTCLUB=$(realpath "${NIGHTCLUB:-build/release/nightclub}")
    [ -x "$NIGHTCLUB" ] || { echo "$0: no game binary at $NIGHTCLUB (./club build, or set NIGHTCLUB)" >&2; exit 2; }
    export NIGHTCLUB
    # The arguments travel as one quoted line in the environment: job scripts take no
    # array of arguments through every Slurm version alike.
    printf -v NIGHTCLUB_ARGS '%q ' "$@"
    export NIGHTCLUB_ARGS
    read -r -a extra <<<"${SBATCH_ARGS:-}"
    array=$(sbatch --parsable "${extra[@]}" --array=0-$((shards - 1)) --cpus-per-task="${CPUS:-1}" \
      --output="$out/shard-%a.log" --chdir="$PWD" --export=ALL "$0" shard "$out")
    array=${array%%;*}
    merge=$(sbatch --parsable "${extra[@]}" --dependency=afterok:"$array" --job-name=nightclub-merge \
      --output="$out/merge.log" --chdir="$PWD" --export=ALL "$0" merge "$out" "$shards")
    merge=${merge%%;*}
    echo "$array $merge"
    ;;
  shard)
    out=$2
    eval "args=($NIGHTCLUB_ARGS)"
    exec "$NIGHTCLUB" "${args[@]}" --shard auto --jobs "${SLURM_CPUS_PER_TASK:-1}" \
      --report "$out/part-$SLURM_ARRAY_TASK_ID.json"
    ;;
  merge)
    out=$2
    parts=()
    for ((k = 0; k < $3; ++k)); do parts+=("$out/part-$k.json"); done
    "$NIGHTCLUB" report merge "${parts[@]}" --out "$out/summary.json"
    "$NIGHTCLUB" report "$out/summary.json" --svg "$out/pacing.svg" --md "$out/pacing.md"
    ;;
  *)
    echo "usage: $0 submit OUT_DIR SHARDS -- sweep|sim ARGS...   (see the top of this file)" >&2
    exit 2
    ;;
esac
