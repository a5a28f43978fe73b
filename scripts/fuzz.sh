#!/usr/bin/env bash
# Runs every libFuzzer target (fuzz/) for SECONDS each (default 60), from
# seed corpora made of the case tables and example files, and prints each
# target's executions. A crash, a leak or a broken invariant stops with the
# input kept in build-fuzz/findings/. Needs clang (scripts/deps.sh tests).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD:-build-fuzz}
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
# Quiet when it builds; what went wrong when it does not.
if ! cmake --build "$build" -j "${JOBS:-8}" >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "fuzz.sh: the fuzz targets do not build (all of it in $build/build.log)" >&2
  exit 1
fi

# The seeds of each target: files of its kind from the tree, and the sounds
# and bitmaps of a native build where there is one.
seeds() {
  case $1 in
    scenario) ls scenarios/*.json scenarios/profiles/*.json tests/*/cases/*.json tests/host/bad/*.json ;;
    bench_request) ls fuzz/seeds/bench_request/* ;;  # the kind (0 set, 1 click, 2 mark), then a body
    flight_profile) ls scenarios/profiles/*.json tests/app/bad_profiles/*.json ;;
    panel_config) ls panels/*.cfg tests/render/bad/*.cfg ;;
    resource_script) ls resources/*/*.rc tests/render/bad_art/main/*.rc ;;
    bitmap) ls tests/render/bad_art/main/*.bmp; ls build-test/art/*/*.bmp 2>/dev/null | head -20 || true ;;
    json_number) ls tests/host/bad/*.json ;;
    echo) ls tests/host/bad/*.json tests/render/bad/*.cfg ;;
    gaugesound_wave) ls build-test/share/tovrix/sound/TOVRIX/*.wav 2>/dev/null | head -10 || true ;;
    modules) ls tests/host/bad/*.json ;;  # any bytes make steps
    link) ls fuzz/seeds/link/* ;;  # 0 and datagrams each after its length, or 1 and a configuration file
  esac
}

# The panel files again with the faces they name: each file followed by a
# 2 x 2 bitmap of 24 bits per pixel, then one of 8 bits, as the target splits
# its input (fuzz/panel_config_fuzz.cpp).
face_seeds() {
  local corpus=$1 f
  for f in panels/*.cfg; do
    {
      cat "$f"
      printf '\n--face--\n'
      printf '\x42\x4d\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10'
      printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\x00\x00\xff\xff\xff\xff\x00\x00'
      printf '\n--face--\n'
      printf '\x42\x4d\x46\x00\x00\x00\x00\x00\x00\x00\x3e\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x08\x00\x00\x00\x00\x00\x08'
      printf '\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\x00\x00\x01\x00\x00\x01\x00\x00\x00'
    } >"$corpus/seed-faces-$(basename "$f")"
  done
}

# One target from its seeds; its line of figures, or the fault and status 1.
fuzz_one() {
  local target=$1 corpus=$build/corpus/$1 log=$build/$1.log
  mkdir -p "$corpus"
  for f in $(seeds "$target"); do cp -f "$f" "$corpus/seed-$(basename "$f")"; done
  [[ $target == panel_config ]] && face_seeds "$corpus"
  # Loading and unloading both modules every run leaves the sanitizers' shadow
  # of each copy mapped, a few kilobytes a run: the module target's process
  # grows by that, not by anything a run allocates (each allocation stays
  # bounded by 2 GiB).
  local memory=(-rss_limit_mb=2048)
  [[ $target == modules ]] && memory=(-rss_limit_mb=16384 -malloc_limit_mb=2048)
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 "${memory[@]}" -max_len=65536 \
       -artifact_prefix="$build/findings/$target-" "$corpus" >"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "fuzz_$target: found a fault; the input is in $build/findings/" >&2
    return 1
  fi
  local runs
  runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  echo "fuzz_$target: ${runs} executions in ${seconds} s, nothing found"
}

mkdir -p "$build/findings"
targets=(scenario bench_request flight_profile panel_config resource_script bitmap json_number echo gaugesound_wave modules link)
if [[ -n ${PARALLEL:-} ]]; then
  # All at once, one core each (PARALLEL=1 scripts/fuzz.sh 600: ten minutes).
  pids=()
  for target in "${targets[@]}"; do
    fuzz_one "$target" >"$build/$target.result" &
    pids+=($!)
  done
  status=0
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$build/${targets[$i]}.result"
  done
  exit $status
fi
for target in "${targets[@]}"; do fuzz_one "$target"; done
