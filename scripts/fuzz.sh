#!/usr/bin/env bash
# Builds the fuzz targets of the files the program reads (tests/fuzz/) with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their own, and runs each for
# a bounded time, all at once. Any crash, leak, sanitizer report, timeout, memory blow-up or broken
# round trip fails the run; the input is kept in <build>/fuzz/findings/.
#   TARNWICK_FUZZ_SECONDS   time per target (default 120)
#   TARNWICK_FUZZ_BUILD_DIR build folder (default build-fuzz)
#   TARNWICK_FUZZ_JOBS      build jobs (default: one per core)
#   TARNWICK_FUZZ_CORES     cores the fuzzers share (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

# llvm-14 holds the symbolizer that names the functions and lines in reports and coverage.
bash scripts/deps.sh clang-14 libclang-rt-14-dev llvm-14

build="${TARNWICK_FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${TARNWICK_FUZZ_SECONDS:-120}"
# target:corpus name:worker processes; the archive's round trip through files is the slowest.
cores="${TARNWICK_FUZZ_CORES:-$(nproc)}"
targets=("ArchiveFuzzer:archive:$(( cores > 3 ? cores / 2 : 1 ))"
         "SettingsFuzzer:settings:$(( cores > 7 ? cores / 4 : 1 ))"
         "HeaderLayoutFuzzer:layout:1")

started=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTARNWICK_FUZZ=ON
cmake --build "$build" --parallel "${TARNWICK_FUZZ_JOBS:-$(nproc)}"
built=$(date +%s)

bin="$build/tests/fuzz"
out="$build/fuzz"
mkdir -p "$out/findings"
rm -f "$out"/*.log

# The saves sync their files: a folder in memory keeps that cheap.
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/tarnwick-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The first inputs come from the program's own writers; the corpus grows from run to run.
"$bin/FuzzSeedWriter" "$out/corpus/archive" "$out/corpus/settings" "$out/corpus/layout"

# Only now: on the search path while configuring, its clang++ would count as another compiler to
# a build folder configured before, and CMake would start that folder over without its options.
export PATH="/usr/lib/llvm-14/bin:$PATH"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}${UBSAN_OPTIONS:+:}print_stacktrace=1:halt_on_error=1"

# Each worker is a fuzzer of its own on the shared corpus folder, which it rereads for the inputs
# the others found.
runs=()
for t in "${targets[@]}"; do
    IFS=: read -r target name workers <<<"$t"
    for ((w = 1; w <= workers; ++w)); do
        # Inputs found go to the first folder; hand-written ones that the writers do not make are
        # read from the second. -max_len: room for an archive of a few thousand rows. A fixed seed
        # per worker: a run from a fresh folder takes the same first steps, so a finding repeats.
        TMPDIR="$scratch" "$bin/$target" "$out/corpus/$name" $(ls -d "tests/fuzz/corpus/$name" 2>/dev/null) \
            -dict="tests/fuzz/$name.dict" -max_total_time="$seconds" -max_len=1048576 -seed=$((20261213 + w)) \
            -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$out/findings/$target-" >"$out/$target.$w.log" 2>&1 &
        runs+=("$!:$out/$target.$w.log")
    done
done

failed=0
for r in "${runs[@]}"; do
    pid="${r%%:*}" log="${r#*:}"
    status=0
    wait "$pid" || status=$?

    if [ "$status" -ne 0 ] || grep -q -E "ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:" "$log"; then
        echo "FAILED: $(basename "$log" .log) (exit $status), log: $log"
        sed -n '/^\*\*\* /,/^SUMMARY/p;/runtime error:/p;/^==[0-9]*==ERROR/,/^SUMMARY/p' "$log" | head -60
        grep -E "Test unit written to" "$log" || true
        failed=1
    fi
done
fuzzed=$(date +%s)

# Runs and reached edges per target, and the edges of the program's own sources that the corpus
# as it stands now reaches.
for t in "${targets[@]}"; do
    IFS=: read -r target name workers <<<"$t"
    total=$(cat "$out/$target".*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ n += $1 } END { print n + 0 }')
    last=$(grep -h -o -E "cov: [0-9]+ ft: [0-9]+ corp: [^ ]+" "$out/$target".*.log | sort -t" " -k2,2n | tail -1 || true)
    echo "$target: $total runs in $workers processes, ${last:-no coverage line}"
    { TMPDIR="$scratch" "$bin/$target" "$out/corpus/$name" -runs=0 -print_coverage=1 2>&1 || true; } |
        awk '/^(UN)?COVERED_FUNC:/ && $NF ~ /\/(results|storage)\// {
                 split($5, e, "/"); file = $NF; sub(/:[0-9]+$/, "", file)
                 match(file, /(results|storage)\/[^\/]+$/); file = substr(file, RSTART)
                 hit[file] += e[1]; all[file] += e[2] }
             END { for (f in all) printf "    %-32s %5d/%-5d edges\n", f, hit[f], all[f] }' | sort
done

echo "Fuzz build: $((built - started)) s, fuzzing: $((fuzzed - built)) s, total: $(($(date +%s) - started)) s"
exit "$failed"
