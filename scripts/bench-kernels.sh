#!/bin/bash
# Compares the kernels of two build trees (say another commit built in another folder) with the
# kernel benchmark, bench/zorb_kernel_bench_<Variant>.exe, run alternately under Wine:
#
#   scripts/bench-kernels.sh OLD_BUILD_DIR NEW_BUILD_DIR ROUNDS [VIEW|all] [LANE|all] [THREADS] [VARIANT|all]
#
# all views: default seahorse lambda power3 power4 large (exp and slice can be named); all lanes:
# float double; all variants: Avx Sse. Defaults: all, all, 1 thread, all. Every round runs each
# case in turn, OLD then NEW, so that a change in the machine's load touches both sides alike.
# A call renders its case several times (15 for default, 8 for lambda, 2 for large, 3 for the
# others; ZORB_KERNEL_RUNS=N sets it for every view) and reports its fastest render.
#
# Reading the figures: on a host shared with other work, noise only ever adds time, so each
# side's fastest render over all rounds is the steady figure; the ratio by fastest is OLD's over
# NEW's (above 1 NEW is faster), the ratio by medians is that of the medians over rounds of each
# call's fastest render, a cross-check. A case whose checksums differ is flagged loudly (and the
# exit status is 1): the two trees drew different pictures. Then the geometric mean of the ratios by
# fastest per variant and lane, and, with both variants run, NEW's SSE time over its AVX time.
# A run that fails (its Wine server gone, say) is run again, up to three times.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=wine-env.sh
. "$ROOT/scripts/wine-env.sh"

if [ $# -lt 3 ] || ! [[ $3 =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bench-kernels.sh OLD_BUILD_DIR NEW_BUILD_DIR ROUNDS [VIEW|all] [LANE|all] [THREADS] [VARIANT|all]" >&2
    exit 2
fi
OLD=$1 NEW=$2 ROUNDS=$3 VIEWS=${4:-all} LANES=${5:-all} THREADS=${6:-1} VARIANTS=${7:-all}
[ "$VIEWS" = all ] && VIEWS="default seahorse lambda power3 power4 large"
[ "$LANES" = all ] && LANES="float double"
[ "$VARIANTS" = all ] && VARIANTS="Avx Sse"
for variant in $VARIANTS; do
    for dir in "$OLD" "$NEW"; do
        if [ ! -f "$dir/bench/zorb_kernel_bench_$variant.exe" ]; then
            echo "bench-kernels: $dir/bench/zorb_kernel_bench_$variant.exe missing" >&2
            exit 1
        fi
    done
done

# Enough renders a call that the fastest is near the floor, yet a round of every case stays short.
renders() {
    if [ -n "${ZORB_KERNEL_RUNS:-}" ]; then echo "$ZORB_KERNEL_RUNS"; return; fi
    case $1 in default) echo 15 ;; lambda) echo 8 ;; large) echo 2 ;; *) echo 3 ;; esac
}

zorb_bench_prefix
RESULTS=$(mktemp) ERR=$(mktemp)
trap 'rm -f "$RESULTS" "$ERR"' EXIT
GAVE_UP=0

# run_case SIDE DIR VARIANT VIEW LANE: one call of the benchmark, its fastest render and checksum
# appended to $RESULTS as "SIDE VARIANT VIEW LANE MS CHECKSUM".
run_case() {
    local side=$1 dir=$2 variant=$3 view=$4 lane=$5 out fields try rc
    for try in 1 2 3; do
        rc=0
        out=$("$WINE64" "$dir/bench/zorb_kernel_bench_$variant.exe" "$view" "$lane" "$THREADS" \
              "$(renders "$view")" 2> "$ERR") || rc=$?
        out=${out//$'\r'/}
        fields=$(sed -nE 's/.* min ([0-9.]+) ms.* checksum ([0-9a-f]+).*/\1 \2/p' <<< "$out")
        if [ "$rc" = 0 ] && [ -n "$fields" ]; then
            echo "$side $variant $view $lane $fields" >> "$RESULTS"
            return 0
        fi
        echo "bench-kernels: round $round, $side $variant $view $lane failed (exit status $rc, try $try of 3):" \
            "$out" "$(grep -m 1 -i error "$ERR" || tail -n 1 "$ERR")" >&2
        # The exe says so when the processor lacks the variant's instructions: no use retrying.
        if grep -q 'not available' <<< "$out"; then break; fi
        zorb_bench_server
    done
    GAVE_UP=$((GAVE_UP + 1))
}

for round in $(seq "$ROUNDS"); do
    echo "bench-kernels: round $round of $ROUNDS" >&2
    for variant in $VARIANTS; do
        for view in $VIEWS; do
            for lane in $LANES; do
                run_case old "$OLD" "$variant" "$view" "$lane"
                run_case new "$NEW" "$variant" "$view" "$lane"
            done
        done
    done
done

status=0
python3 - "$RESULTS" "$THREADS" << 'EOF' || status=1
import math
import statistics
import sys

times, sums, cases = {}, {}, []
for line in open(sys.argv[1]):
    side, variant, view, lane, ms, checksum = line.split()
    case = (variant, view, lane)
    if case not in cases:
        cases.append(case)
    times.setdefault((side,) + case, []).append(float(ms))
    sums.setdefault((side,) + case, set()).add(checksum)


def fastest(side, case):
    return min(times.get((side,) + case, [math.nan]))


def median(side, case):
    return statistics.median(times.get((side,) + case, [math.nan]))


print("threads %s; ms are each side's fastest render over all rounds; ratio = old/new (>1: new faster)" % sys.argv[2])
print("%-8s %-9s %-7s %10s %10s %11s %11s  %s" % ("variant", "view", "lane", "old ms", "new ms",
                                                 "by fastest", "by medians", "checksums"))
ratios, differ = {}, 0
for case in cases:
    ratio = fastest("old", case) / fastest("new", case)
    old, new = sums.get(("old",) + case), sums.get(("new",) + case)
    agree = "-" if not (old and new) else "agree" if old == new and len(old) == 1 else "*** DIFFER ***"
    differ += agree.startswith("*")
    print("%-8s %-9s %-7s %10.1f %10.1f %10.3fx %10.3fx  %s" % (
        case + (fastest("old", case), fastest("new", case), ratio,
                median("old", case) / median("new", case), agree)))
    if ratio == ratio:
        ratios.setdefault(case[0::2], []).append(ratio)

print()
for (variant, lane), values in ratios.items():
    print("geometric mean, %s %s over %d views: %.3fx" % (
        variant, lane, len(values), math.exp(sum(map(math.log, values)) / len(values))))

pairs = [(view, lane) for variant, view, lane in cases
         if variant == "Avx" and ("Sse", view, lane) in cases]
if pairs:
    print()
    print("new tree, AVX against SSE: SSE ms, AVX ms, SSE/AVX (>1: AVX faster)")
    for view, lane in pairs:
        sse, avx = fastest("new", ("Sse", view, lane)), fastest("new", ("Avx", view, lane))
        print("  %-9s %-7s %10.1f %10.1f %8.3fx" % (view, lane, sse, avx, sse / avx))

if differ:
    print("\n*** checksums differ in %d case(s): those pictures are not the same ***" % differ)
    sys.exit(1)
EOF
if [ "$GAVE_UP" != 0 ]; then
    echo "bench-kernels: $GAVE_UP calls gave up (see above); the table has what the other rounds measured" >&2
    status=1
fi
exit "$status"
