#pragma once

#include <cstdint>
#include <vector>

// The escape loops of the kernels, reached group by group: what the loop agreement test holds
// the kernels' own loops to. Each lane set's runners live in a unit compiled like its kernels
// (LoopRunsScalar.cpp, LoopRuns128.cpp, LoopRuns256.cpp), and only that unit knows how the
// kernel drives its groups.

// A group's start and its end as the loop tests see them; float lanes' values are floats widened to double.
constexpr int kMostLanes = 8;
struct LoopStart {
    double cRe[kMostLanes], cIm[kMostLanes], zRe[kMostLanes], zIm[kMostLanes];
    uint64_t limit;
};
struct LoopEnd {
    uint64_t counts[kMostLanes];
    double last[kMostLanes];
    double zRe[kMostLanes], zIm[kMostLanes];
    bool escaped;
};

// One lane type's loops.
struct LoopRunner {
    const char* lane;
    int width;
    bool isFloat;
    bool needsAvx;
    // How many groups the kernel runs at once for this formula (1, 2 or 3): the loop arities it has are 1..this.
    int (*mostAtOnce)(int formula);
    // Runs `count` groups (1..mostAtOnce) started together through the kernel's own loops, as a row runs them:
    // all of them at once, and when one finishes the others go on with the fewer-group loops, each to its
    // escape or its limit, across as many stretches between stop checks as it needs. The lambda constant is
    // the process-wide LambdaConstant.
    void (*runTogether)(int formula, const LoopStart* starts, int count, LoopEnd* ends);
    // The plain loop over the formula policy's Iterate and the lane's own escape test (Select, LessThan,
    // UpdateCounts), one group alone, exactly as the kernel's loop is defined: per step: squares, |z|^2 into
    // last where the previous mask is set, mask = |z|^2 < 4, counts += mask, leave if no lane is inside,
    // previous = mask, Iterate, zRe = zReNext, leave when steps reach the limit.
    void (*runPlain)(int formula, const LoopStart& start, LoopEnd& end);
};

// The scalar runners, then the vector ones of the width this build was made for.
std::vector<LoopRunner> LoopRunnersOfThisBuild();

// Each unit's float and double runner. As with the kernel tables, naming a set that the build
// does not link fails at link time.
namespace scalar {
extern const LoopRunner kLoopRunners[2]; // FloatLane, DoubleLane
}
namespace sse2 {
extern const LoopRunner kLoopRunners[2]; // Float4Lane, Double2Lane
}
namespace avx {
extern const LoopRunner kLoopRunners[2]; // Float8Lane, Double4Lane
}
