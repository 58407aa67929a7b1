// The loop runners of the 128-bit lanes, built like Kernels128.cpp: the SSE2 build only.
#define ZORB_KERNELS_128
#include "render/Double2Lane.h"
#include "render/Float4Lane.h"
#include "LoopRunsImpl.h"

namespace sse2 {

// The adapter to the kernel's loops for Float4Lane and Double2Lane: where a row runs pairs
// (kRunsPairs: 64-bit code, not the exponential) two groups begun together go through
// RunGroupPair, side by side until one is done and then each alone; otherwise a group runs by
// itself.
template <class Formula, class Lane>
struct PairLaneLoops {
    static int MostAtOnce() { return kRunsPairs<Formula, Lane> ? 2 : 1; }
    static void Run(const Formula& formula, const LoopStart* starts, int count, LoopEnd* ends)
    {
        if constexpr (kRunsPairs<Formula, Lane>) {
            if (count == 2) {
                EscapeGroup<Formula, Lane> a;
                EscapeGroup<Formula, Lane> b;
                StartGroup(a, starts[0]);
                StartGroup(b, starts[1]);
                RunGroupPair(formula, a, a.limit != 0, b, b.limit != 0);
                EndGroup(a, ends[0]);
                EndGroup(b, ends[1]);
                return;
            }
        }
        RunGroupAlone<Lane>(formula, starts[0], ends[0]);
    }
};

constexpr LoopRunner kLoopRunners[2] = {MakeLoopRunner<Float4Lane, PairLaneLoops>("Float4Lane", false),
                                        MakeLoopRunner<Double2Lane, PairLaneLoops>("Double2Lane", false)};

} // namespace sse2
