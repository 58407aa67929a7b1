// The loop runners of the 256-bit lanes, built like avx/Kernels256.cpp: the AVX build only, with
// its flags, so everything here lands in namespace avx.
#include "render/avx/Double4Lane.h"
#include "render/avx/Float8Lane.h"
#include "render/avx/PowerLoops.h"
#include "LoopRunsImpl.h"

namespace avx {

constexpr LoopRunner kLoopRunners[2] = {MakeLoopRunner<Float8Lane, RowLoops>("Float8Lane", true),
                                        MakeLoopRunner<Double4Lane, RowLoops>("Double4Lane", true)};

} // namespace avx
