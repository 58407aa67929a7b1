#pragma once

#include <cstdint>

#include "render/KernelNamespace.h"

// Everything the escape loop calls is inlined into it: the loop's state is only kept in
// registers when no part of it is reached through a pointer or copied as a whole.
#define ZORB_KERNEL_INLINE inline __attribute__((always_inline))
#define ZORB_KERNEL_INLINE_LAMBDA __attribute__((always_inline))

namespace ZORB_KERNEL_NAMESPACE {

// The most formula steps a group makes between two looks at RenderRunningFlag: a stop is seen
// within this many steps of the slowest group (the exponential's library calls, eight lanes:
// milliseconds) whatever the iteration limit, and a look costs one load per stretch.
constexpr uint64_t kStepsBetweenStopChecks = uint64_t(1) << 14;

// What a group remembers between two escape tests: which lanes were inside at the previous test
// (the mask that says whose |z|^2 is the last one), and how often each lane has been inside. A
// lane type names the form it keeps as its Tally.

// The mask and integer counters apart, as the lane operations make them.
template <class Lane>
struct MaskTally {
    Lane previous = Lane::AllSet();
    typename Lane::Counter counts;
};

// The mask in the sign bit and the count in the magnitude of one register, so that three groups'
// loop state fits the sixteen vector registers (the 256-bit lanes, which blend in one
// instruction). The magnitude counts exactly only so far: every stretch of steps between two
// looks at the stop flag ends with EndStretch, which moves it into integers.
template <class Lane>
struct SignTally {
    static_assert(kStepsBetweenStopChecks <= Lane::kTallyExactSteps, "each stretch's count fits the tally");
    Lane value = Lane::TallyStart();
};

// The escape test on |z|^2: |z|^2 into `last` in the lanes that were inside at the previous
// test, then the lanes inside the radius now counted and made the previous mask. False when no
// lane is inside: the group is finished.
template <class Lane>
ZORB_KERNEL_INLINE bool EscapeTest(Lane sizeSq, Lane& last, MaskTally<Lane>& tally)
{
    Lane::Select(tally.previous, last, sizeSq);
    // Kept whether or not a lane is inside: a finished group's mask is never read again, and the
    // loop then has no branch but its exit.
    tally.previous = Lane::LessThan(sizeSq, Lane(typename Lane::Element(4)));
    return Lane::UpdateCounts(tally.previous, tally.counts);
}

template <class Lane>
ZORB_KERNEL_INLINE bool EscapeTest(Lane sizeSq, Lane& last, SignTally<Lane>& tally)
{
    Lane::Select(tally.value, last, sizeSq);
    return Lane::TallyInside(sizeSq, tally.value);
}

// At the end of a stretch of steps: the counts the tally cannot carry further are added to
// `totals`. Integer counters carry them to any limit.
template <class Lane>
ZORB_KERNEL_INLINE void EndStretch(MaskTally<Lane>&, typename Lane::Count*)
{
}

template <class Lane>
ZORB_KERNEL_INLINE void EndStretch(SignTally<Lane>& tally, typename Lane::Count* totals)
{
    Lane::TallyAddTo(tally.value, totals);
}

// The counts the tally holds since the last EndStretch.
template <class Lane>
ZORB_KERNEL_INLINE void StoreCounts(const MaskTally<Lane>& tally, typename Lane::Count* out)
{
    tally.counts.Store(out);
}

template <class Lane>
ZORB_KERNEL_INLINE void StoreCounts(const SignTally<Lane>& tally, typename Lane::Count* out)
{
    Lane::TallyStore(tally.value, out);
}

// A tally copied out of its group for a run, made a new value to the compiler (Lane::Renew).
template <class Lane>
ZORB_KERNEL_INLINE void Renew(MaskTally<Lane>& tally)
{
    Lane::Renew(tally.previous);
}

template <class Lane>
ZORB_KERNEL_INLINE void Renew(SignTally<Lane>& tally)
{
    Lane::Renew(tally.value);
}

} // namespace ZORB_KERNEL_NAMESPACE
