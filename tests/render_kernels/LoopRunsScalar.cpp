// The loop runners of the scalar lanes, built like KernelsScalar.cpp: every build, no vector
// flags.
#include "LoopRunsImpl.h"
#include "render/BuildConfig.h"
#include "render/DoubleLane.h"
#include "render/FloatLane.h"

namespace scalar {

// The adapter to the kernel's loops for FloatLane and DoubleLane: a row of these runs its
// groups one at a time (RenderRowGroupByGroup), so one group is all that ever runs.
template <class Formula, class Lane>
struct ScalarLaneLoops {
    static int MostAtOnce() { return 1; }
    static void Run(const Formula& formula, const LoopStart* starts, int, LoopEnd* ends)
    {
        RunGroupAlone<Lane>(formula, starts[0], ends[0]);
    }
};

constexpr LoopRunner kLoopRunners[2] = {MakeLoopRunner<FloatLane, ScalarLaneLoops>("FloatLane", false),
                                        MakeLoopRunner<DoubleLane, ScalarLaneLoops>("DoubleLane", false)};

} // namespace scalar

std::vector<LoopRunner> LoopRunnersOfThisBuild()
{
    std::vector<LoopRunner> runners(scalar::kLoopRunners, scalar::kLoopRunners + 2);
    // Each build names only the runners it links; the others would not resolve.
    if constexpr (kBuildSse2) {
        runners.insert(runners.end(), sse2::kLoopRunners, sse2::kLoopRunners + 2);
    }
    if constexpr (kBuildAvx) {
        runners.insert(runners.end(), avx::kLoopRunners, avx::kLoopRunners + 2);
    }
    return runners;
}
