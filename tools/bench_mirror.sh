#!/usr/bin/env bash
# Times `sorvane mirror` against rsync and unison on generated trees, side by side, and prints wall
# time, CPU time (user + system) and peak memory of each, with the ratios.
#
#   tools/bench_mirror.sh [FILES...]          default: 20000 100000
#
# For each tree size: a source tree is generated (20,000 files: most 1-16 KiB, a few up to
# 32 MiB; larger trees: most 1-4 KiB, a few up to 4 MiB, so the disk holds them), then each
# tool works on its own fresh copy of it into its own empty target, in three phases:
#   1. first copy into the empty target (once)
#   2. again, nothing changed (BENCH_ROUNDS times)
#   3. again, after 1 % of the files were rewritten (the same files in every copy; BENCH_ROUNDS
#      times, each round rewriting them anew)
# The table gives each phase's median over its rounds: one run of a fraction of a second says
# little on a shared machine.
# Tools, each measured with /usr/bin/time -v:
#   sorvane         sorvane mirror SRC DST                 (one way; fastcomp is its default)
#   sorvane --both  sorvane mirror SRC DST --both          (two ways, with its file list)
#   rsync           rsync -a --delete SRC/ DST/
#   unison          unison -batch -auto -times SRC DST     (-times: keep modification times, as
#                                                           the others do; fresh UNISON folder)
# Page caches are not dropped (that needs root): every copy is written just before the runs, so
# all tools start equally warm, and the order of the tools changes from phase to phase. Each run
# starts after a sync, with nothing of another run's (or of the changes') left to write. After each
# phase every target is checked against its source (rsync dry run over sizes and times).
# Environment: SORVANE (the program, default build/bin/sorvane, built when missing),
# BENCH_DIR (work folder, default build/bench; removed and made anew), BENCH_ROUNDS (default 9).
set -euo pipefail
cd "$(dirname "$0")/.."

sorvane=${SORVANE:-$PWD/build/bin/sorvane}
bench=${BENCH_DIR:-$PWD/build/bench}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(20000 100000)
rounds=${BENCH_ROUNDS:-9}

for tool in rsync unison python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (tools/bootstrap.sh installs it)" >&2; exit 1; }
done
if [ ! -x "$sorvane" ]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target sorvane
fi

rm -rf "$bench"
mkdir -p "$bench"
results="$bench/results.tsv"
printf 'files\tphase\ttool\twall\tcpu\trss_kib\n' >"$results"

# make-tree DIR COUNT: the generated source tree (fixed seed: the same tree every time).
make_tree() {
  python3 - "$1" "$2" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(count)
small_max = 16 * 1024 if count <= 20000 else 4 * 1024
large = max(10, count // 1000) if count <= 20000 else 10
large_max = 32 << 20 if count <= 20000 else 4 << 20
chunk = os.urandom(1 << 20)
for i in range(count):
    d = os.path.join(root, "d%03d" % (i // 1000), "e%d" % ((i // 100) % 10))
    if i % 100 == 0:
        os.makedirs(d, exist_ok=True)
    size = rng.randint(1 << 20, large_max) if i % (count // large) == 7 else rng.randint(1024, small_max)
    with open(os.path.join(d, "f%06d.bin" % i), "wb") as f:
        off = rng.randrange(len(chunk))
        while size > 0:
            part = chunk[off:off + size] or chunk[:size]
            f.write(part)
            size -= len(part)
            off = 0
PY
}

# change-tree DIR: rewrites every 100th file (1 %) with other bytes of the same size.
change_tree() {
  python3 - "$1" <<'PY'
import os, sys
files = sorted(os.path.join(d, n) for d, _, ns in os.walk(sys.argv[1]) for n in ns)
for path in files[::100]:
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        f.write(os.urandom(min(size, 4096)))
PY
}

# measure FILES PHASE TOOL COMMAND...: runs the command under /usr/bin/time -v (CPU time and
# peak memory); the wall time is read around it in nanoseconds, as time's own has 10 ms steps.
measure() {
  local files=$1 phase=$2 tool=$3
  shift 3
  local stats="$bench/time.txt" log="$bench/logs/$files-$phase-${tool// /_}.log" start end
  mkdir -p "$bench/logs"
  # Nothing left to write when a run starts: a tool that syncs (sorvane --both makes its copies
  # durable before its list records them) would otherwise pay for the writes of the tool before.
  sync
  start=$(date +%s%N)
  if ! /usr/bin/time -v -o "$stats" "$@" >"$log" 2>&1; then
    echo "bench: $tool failed in phase $phase (see $log)" >&2
    exit 1
  fi
  end=$(date +%s%N)
  awk -v files="$files" -v phase="$phase" -v tool="$tool" -v wall="$(((end - start) / 1000))" -F': ' '
    /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident/ { rss = $2 }
    END { printf "%s\t%s\t%s\t%.4f\t%.3f\t%d\n", files, phase, tool, wall / 1e6, user + sys, rss }' \
    "$stats" >>"$results"
}

run_tool() {
  local files=$1 phase=$2 tool=$3 src="$bench/$files/$4/src" dst="$bench/$files/$4/dst"
  case $tool in
    sorvane) measure "$files" "$phase" "$tool" "$sorvane" mirror "$src" "$dst" ;;
    "sorvane --both") measure "$files" "$phase" "$tool" "$sorvane" mirror "$src" "$dst" --both ;;
    rsync) measure "$files" "$phase" "$tool" rsync -a --delete "$src/" "$dst/" ;;
    unison) measure "$files" "$phase" "$tool" unison -batch -auto -times "$src" "$dst" ;;
  esac
}

check_same() {
  local src=$1 dst=$2 differences
  differences=$(rsync -rlt -O --delete --dry-run --itemize-changes "$src/" "$dst/" | head -5)
  if [ -n "$differences" ]; then
    echo "bench: $dst differs from $src:" >&2
    echo "$differences" >&2
    exit 1
  fi
}

tools=("sorvane" "sorvane --both" "rsync" "unison")
slot() { case $1 in sorvane) echo sorvane ;; "sorvane --both") echo sorvane-both ;; *) echo "$1" ;; esac; }

for files in "${counts[@]}"; do
  echo "bench: $files files: making the tree" >&2
  mkdir -p "$bench/$files"
  make_tree "$bench/$files/master" "$files"
  du -sh "$bench/$files/master" | awk -v n="$files" '{ print "bench: " n " files, " $1 }' >&2
  for tool in "${tools[@]}"; do
    mkdir -p "$bench/$files/$(slot "$tool")/dst"
    cp -a "$bench/$files/master" "$bench/$files/$(slot "$tool")/src"
  done
  export SORVANE_ROOT="$bench/$files/sorvane-root" UNISON="$bench/$files/unison"
  mkdir -p "$UNISON"
  rotation=0
  for phase in "first copy" "no change" "1% changed"; do
    times=$rounds
    [ "$phase" = "first copy" ] && times=1
    for ((round = 1; round <= times; round++)); do
      if [ "$phase" = "1% changed" ]; then
        for tool in "${tools[@]}"; do change_tree "$bench/$files/$(slot "$tool")/src"; done
      fi
      order=("${tools[@]:rotation}" "${tools[@]:0:rotation}")
      rotation=$(((rotation + 1) % ${#tools[@]}))
      for tool in "${order[@]}"; do
        echo "bench: $files files, $phase ($round/$times): $tool" >&2
        run_tool "$files" "$phase" "$tool" "$(slot "$tool")"
        check_same "$bench/$files/$(slot "$tool")/src" "$bench/$files/$(slot "$tool")/dst"
      done
    done
  done
  unset SORVANE_ROOT UNISON
  rm -rf "$bench/$files"
done

# The table of medians, then the ratios per phase (above 1: sorvane needs more).
python3 - "$results" <<'PY' | tee "$bench/results.txt"
import csv, statistics, sys
runs = {}
order = []
with open(sys.argv[1]) as f:
    for row in csv.DictReader(f, delimiter="\t"):
        key = (row["files"], row["phase"])
        if key not in order:
            order.append(key)
        runs.setdefault((key, row["tool"]), []).append(row)
median = {k: {m: statistics.median(float(r[m]) for r in v) for m in ("wall", "cpu", "rss_kib")}
          for k, v in runs.items()}
print("%-7s  %-10s  %-14s  %6s  %9s  %9s  %12s" % ("files", "phase", "tool", "runs", "wall (s)",
                                                    "CPU (s)", "peak RSS MiB"))
for key in order:
    for tool in ("sorvane", "sorvane --both", "rsync", "unison"):
        if (key, tool) in median:
            m = median[(key, tool)]
            print("%-7s  %-10s  %-14s  %6d  %9.3f  %9.3f  %12.1f" % (
                key[0], key[1], tool, len(runs[(key, tool)]), m["wall"], m["cpu"], m["rss_kib"] / 1024))
def ratio(key, a, b):
    x, y = median.get((key, a)), median.get((key, b))
    if not x or not y:
        return "-"
    return " / ".join("%.2f" % (x[m] / y[m]) if y[m] > 0 else "-" for m in ("wall", "cpu", "rss_kib"))
def paired(key, a, b):
    # The k-th runs of both tools come from the same round, next to each other in time: the
    # median of their ratios is steadier than the ratio of medians on a machine that drifts.
    x, y = runs.get((key, a), []), runs.get((key, b), [])
    pairs = [float(p["wall"]) / float(q["wall"]) for p, q in zip(x, y) if float(q["wall"]) > 0]
    return "%.2f" % statistics.median(pairs) if pairs else "-"
print("\nratios of the medians (wall / CPU / peak RSS); paired: median of the rounds' wall ratios")
print("%-7s  %-10s  %-20s  %-20s  %-20s  %-20s  %-6s" % ("files", "phase", "sorvane/rsync",
      "sorvane/unison", "--both/unison", "--both/one way", "paired"))
for key in order:
    print("%-7s  %-10s  %-20s  %-20s  %-20s  %-20s  %-6s" % (
        key[0], key[1], ratio(key, "sorvane", "rsync"), ratio(key, "sorvane", "unison"),
        ratio(key, "sorvane --both", "unison"), ratio(key, "sorvane --both", "sorvane"),
        paired(key, "sorvane --both", "sorvane")))
PY
echo
echo "bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr); raw figures in $results" >&2
