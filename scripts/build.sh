#!/usr/bin/env bash
# build.sh DIR [cmake options...] -- [ninja targets...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
opts=(); targets=()
while (($#)); do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  opts+=("$1"); shift
done
# The compiler cache serves every checkout of the project: paths are hashed
# relative to the checkout and its directory is left out of the hash, so a
# fresh clone on a machine that built before compiles only what changed.
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  # One cache for the machine, whatever HOME a caller runs with.
  export CCACHE_DIR="${CCACHE_DIR:-/var/tmp/vantrel-ccache}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
fi
cmake -S "$root" -B "$root/$dir" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$root/$dir" -- "${targets[@]}"
