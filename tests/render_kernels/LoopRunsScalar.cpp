// The loop runners of the scalar lanes, built like KernelsScalar.cpp: every build, no vector
// flags.
#include "LoopRunsImpl.h"
#include "render/BuildConfig.h"
#include "render/DoubleLane.h"
#include "render/FloatLane.h"

namespace scalar {

constexpr LoopRunner kLoopRunners[2] = {MakeLoopRunner<FloatLane, RowLoops>("FloatLane", false),
                                        MakeLoopRunner<DoubleLane, RowLoops>("DoubleLane", false)};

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
