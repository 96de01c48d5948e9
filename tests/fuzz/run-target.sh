#!/usr/bin/env bash
# run-target.sh TARGET CORPUS REGRESSIONS ARTIFACTS [libFuzzer options...]
# Runs every seed and every kept regression input once, then fuzzes a
# little from them (a fixed seed, so a run can be repeated). New inputs go
# to a scratch folder, never into the kept corpus; a crash, leak or hang is
# written under ARTIFACTS and fails the run.
set -euo pipefail
target="$1" corpus="$2" regressions="$3" artifacts="$4"
shift 4
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$artifacts"
# Nothing a target does may reach the real home (its caches, its folders).
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
inputs="$scratch/inputs"
mkdir "$inputs"
dirs=("$inputs" "$corpus")
if [ -d "$regressions" ]; then dirs+=("$regressions"); fi
"$target" -seed=1 -runs=3000 -max_total_time=30 -timeout=30 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" "$@" "${dirs[@]}"
