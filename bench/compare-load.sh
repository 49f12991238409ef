#!/usr/bin/env bash
# Runs one benchmark of two builds side by side, interleaved so that both see the same load, and
# prints the medians and the ratio new/old.
#
#   bench/compare-load.sh OLD_BINARY NEW_BINARY [RUNS] [BENCHMARK]
#   bench/compare-load.sh --callgrind OLD_BINARY NEW_BINARY [BENCHMARK]
#
# RUNS defaults to 9, BENCHMARK to BM_LoadArchive/10000. With --callgrind each build runs one
# iteration under callgrind, counting only the instructions inside the constructors of
# ResultTableModel (the archive's load) and TableComponent (header restore and sort): no noise
# from the other processes.
set -euo pipefail

callgrind=0
if [[ "${1:-}" == "--callgrind" ]]; then
    callgrind=1
    shift
fi

old="${1:?old benchmark binary}"
new="${2:?new benchmark binary}"

if ((callgrind)); then
    benchmark="${3:-BM_LoadArchive/10000}"
else
    runs="${3:-9}"
    benchmark="${4:-BM_LoadArchive/10000}"
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run() { xvfb-run -a "$@"; }

if ((callgrind)); then
    for which in old new; do
        binary="$old"
        [[ "$which" == new ]] && binary="$new"
        # The model's constructor also runs twice on an empty archive while BM_LoadArchive makes
        # its file. A minimum time this short runs one iteration, without a trial run before it.
        run valgrind --tool=callgrind --callgrind-out-file="$out/$which.cg" \
            '--toggle-collect=ResultTableModel::ResultTableModel(juce::File const&)' \
            '--toggle-collect=TableComponent::TableComponent(ResultTableModel*)' \
            "$binary" --benchmark_filter="^${benchmark}\$" --benchmark_format=json --benchmark_min_time=0.000001 \
            >"$out/$which.json" 2>"$out/$which.log"
    done

    python3 - "$out" <<'EOF'
import json, re, sys
folder = sys.argv[1]
counts = {}
for which in ("old", "new"):
    ir = None
    for line in open(f"{folder}/{which}.cg"):
        if line.startswith("summary:") or line.startswith("totals:"):
            ir = int(line.split()[1])
    runs = json.load(open(f"{folder}/{which}.json"))["benchmarks"]
    iterations = sum(b["iterations"] for b in runs)
    counts[which] = ir / iterations
    print(f"{which}: {ir} instructions over {iterations} iterations = {counts[which]:.0f} per iteration")
print(f"ratio new/old: {counts['new'] / counts['old']:.3f}")
EOF
    exit 0
fi

for ((i = 0; i < runs; ++i)); do
    for which in old new; do
        binary="$old"
        [[ "$which" == new ]] && binary="$new"
        run "$binary" --benchmark_filter="^${benchmark}\$" --benchmark_format=json >"$out/$which-$i.json" 2>/dev/null
    done
done

python3 - "$out" "$runs" "$benchmark" <<'EOF'
import json, statistics, sys
folder, runs, name = sys.argv[1], int(sys.argv[2]), sys.argv[3]
medians = {}
for which in ("old", "new"):
    real, cpu = [], []
    for i in range(runs):
        b = json.load(open(f"{folder}/{which}-{i}.json"))["benchmarks"][0]
        real.append(b["real_time"])
        cpu.append(b["cpu_time"])
    unit = b["time_unit"]
    medians[which] = (statistics.median(real), statistics.median(cpu))
    print(f"{which}: median {medians[which][0]:.3f} {unit} real, {medians[which][1]:.3f} {unit} cpu over {runs} runs"
          f" (real {min(real):.3f}..{max(real):.3f})")
print(f"{name} ratio new/old: {medians['new'][0] / medians['old'][0]:.3f} real, {medians['new'][1] / medians['old'][1]:.3f} cpu")
EOF
