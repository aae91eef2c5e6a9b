#!/usr/bin/env bash
# Runs every fuzz target (or the NAMEs given, e.g. "ini_file") for MINUTES each, one after the
# other (a 2-core machine runs one well), and prints per target its executions, coverage and findings. Builds the targets first, in
# build-fuzz as CI does. Exits 1 when any target found something.
set -euo pipefail
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -eq 0 ]; then
  echo "usage: $0 MINUTES [NAME...]" >&2
  exit 2
fi
minutes=$1
shift
cd "$(dirname "$0")/../.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"

if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELLAM_FUZZ=ON -DPELLAM_TESTS=OFF -DPELLAM_BENCH=OFF
fi
targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do
    if [ ! -f "tests/fuzz/${name}_fuzz.cpp" ]; then
      echo "$0: no fuzz target named $name" >&2
      exit 2
    fi
    targets+=("fuzz_$name")
  done
else
  for src in tests/fuzz/*_fuzz.cpp; do
    targets+=("fuzz_$(basename "$src" _fuzz.cpp)")
  done
fi
cmake --build build-fuzz -j2 --target "${targets[@]}"

# Findings (crash-*, leak-*, timeout-*, oom-*) are kept here for reproduction.
out=build-fuzz/fuzz-long
mkdir -p "$out"
failed=0
summary=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  corpus="$out/corpus-$name"
  rm -rf "$out/findings-$name"
  mkdir -p "$corpus" "$out/findings-$name"
  # Seeds may be links to the test fixtures: their files are copied.
  [ -d "tests/fuzz/corpus/$name" ] && cp -rL "tests/fuzz/corpus/$name"/. "$corpus"/
  log="$out/$name.log"
  echo "-- $name ($minutes min)"
  status=0
  "build-fuzz/tests/fuzz/$target" -max_total_time=$((minutes * 60)) -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/findings-$name/" \
    "$corpus" >"$log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  findings=$(find "$out/findings-$name" -type f | wc -l)
  line="$name: executions ${execs:-?}, ${cov:-cov: ? ft: ?}, findings $findings, exit $status"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    grep -m 1 -E '^==[0-9]+==ERROR|^SUMMARY' "$log" || true
    find "$out/findings-$name" -type f
  fi
  echo "$line"
  summary+=("$line")
done
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $failed
