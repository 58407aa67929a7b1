// The loop runners of the 128-bit lanes, built like Kernels128.cpp: the SSE2 build only.
#define ZORB_KERNELS_128
#include "render/Double2Lane.h"
#include "render/Float4Lane.h"
#include "LoopRunsImpl.h"

namespace sse2 {

constexpr LoopRunner kLoopRunners[2] = {MakeLoopRunner<Float4Lane, RowLoops>("Float4Lane", false),
                                        MakeLoopRunner<Double2Lane, RowLoops>("Double2Lane", false)};

} // namespace sse2
