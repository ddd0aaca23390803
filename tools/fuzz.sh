#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) in build-fuzz/ and runs each for a
# bounded time, one after the other: tools/fuzz.sh [SECONDS] [TARGET...] (default 60 seconds,
# every target). Seeds come from the project's own writers (fuzz_seeds) and the lha tool; each
# target's corpus stays in build-fuzz/fuzz/corpus/ for the next run. A crash, hang or leak ends
# the script with failure and leaves its input in build-fuzz/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_list_file fuzz_list_db fuzz_lzh fuzz_hive fuzz_schedule)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSORVANE_FUZZ=ON -DSORVANE_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target fuzz_seeds "${targets[@]}"

work=build-fuzz/fuzz
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$work/artifacts"
build-fuzz/bin/fuzz_seeds "$seeds"

# LZH seeds: a small tree at each header level the tests use.
lzh=$seeds/lzh
mkdir -p "$lzh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/写真/旅行" "$tree/empty"
printf 'hello\n' >"$tree/a.txt"
head -c 3000 /dev/zero | tr '\0' 'x' >"$tree/写真/旅行/b.txt"
for command in a0 a1o5 a2o7; do
  (cd "$tree" && lha "$command" "seed_$command.lzh" a.txt 写真 empty >/dev/null 2>&1)
  mv "$tree/seed_$command.lzh" "$lzh/"
done

seed_of() {
  case $1 in
    fuzz_list_file) echo list_file ;;
    fuzz_list_db) echo list_db ;;
    fuzz_lzh) echo lzh ;;
    fuzz_hive) echo hive ;;
    fuzz_schedule) echo schedule ;;
  esac
}

# Each input is written to a file and synced: on a memory file system that costs no disk flush.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for t in "${targets[@]}"; do
  corpus=$work/corpus/$t
  mkdir -p "$corpus"
  echo "fuzz: $t for ${seconds}s"
  if ! nice -n 19 "build-fuzz/bin/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/artifacts/$t-" \
      "$corpus" "$seeds/$(seed_of "$t")" >"$work/$t.log" 2>&1; then
    echo "fuzz: $t FAILED, see $work/$t.log"
    tail -n 40 "$work/$t.log"
    failed=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$t.log" | tail -n 2 || true
  fi
done
exit $failed
