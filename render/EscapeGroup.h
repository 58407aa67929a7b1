#pragma once

#include <cstdint>
#include <utility>

#include "render/ColourIndexFromCount.h"
#include "render/EscapeTally.h"
#include "render/IRenderCallbackInterface.h"
#include "render/KernelNamespace.h"
#include "render/OrbitState.h"

namespace ZORB_KERNEL_NAMESPACE {

// The 32-bit counters of the float lanes cannot count past 4294967295.
template <class Count>
Count CapIterationLimit(uint64_t limit)
{
    constexpr uint64_t kMax = static_cast<Count>(~Count(0));
    return static_cast<Count>(limit > kMax ? kMax : limit);
}

// How many groups of a row run side by side: as many as the lane's registers hold and the
// formula's step gains from. Interleaving the groups' dependency chains hides the latency of
// the step that otherwise bounds the loop.
template <class Formula, class Lane>
constexpr int kGroupsAtOnce =
    Lane::kGroupsAtOnce < Formula::kGroupsAtOnce ? Lane::kGroupsAtOnce : Formula::kGroupsAtOnce;

// A group of adjacent pixels of a row on its way through the escape loop, from its start to its
// escape or its limit. Lanes that have left the radius are carried along: a lane whose orbit
// comes back inside is counted again, and its last |z|^2 follows it.
template <class Lane>
struct EscapeGroup {
    using Count = typename Lane::Count;

    // What the loops step; a run takes them into registers and gives them back at its end.
    Lane cRe;
    Lane cIm;
    Lane zRe;
    Lane zIm;
    Lane last;
    typename Lane::Tally tally;

    // The group's index in its row.
    int32_t index = 0;
    bool running = false;
    bool escaped = false;
    // Whether `totals` holds counts the tally handed on at the end of a stretch; most groups
    // escape before, and never clear it.
    bool stretched = false;
    Count limit = 0;
    Count steps = 0;
    // Where the current stretch of steps ends: the limit, or the next look at the stop flag.
    Count stretchEnd = 0;
    Count totals[Lane::kWidth] = {};
};

// Where the stretch that begins at `steps` ends.
template <class Count>
ZORB_KERNEL_INLINE Count StretchEndFrom(Count steps, Count limit)
{
    const Count left = limit - steps;
    return left > kStepsBetweenStopChecks ? static_cast<Count>(steps + kStepsBetweenStopChecks) : limit;
}

// Starts the group at `index` of its row from its orbit, to run to `limit` steps, which is not 0.
template <class Lane>
ZORB_KERNEL_INLINE void StartGroup(EscapeGroup<Lane>& group, int32_t index, const OrbitState<Lane>& orbit,
                                   typename Lane::Count limit)
{
    group.cRe = orbit.cRe;
    group.cIm = orbit.cIm;
    group.zRe = orbit.zRe;
    group.zIm = orbit.zIm;
    group.last = Lane();
    group.tally = typename Lane::Tally();
    group.index = index;
    group.running = true;
    group.escaped = false;
    group.stretched = false;
    group.limit = limit;
    group.steps = 0;
    group.stretchEnd = StretchEndFrom(group.steps, limit);
}

// Whether the group's last run ended it: an escape, or the limit.
template <class Lane>
ZORB_KERNEL_INLINE bool IsDone(const EscapeGroup<Lane>& group)
{
    return group.escaped || group.steps >= group.limit;
}

// The group is neither escaped nor at its limit but at the end of its stretch: the next stretch
// is set up, unless the render has been stopped. False when stopped.
template <class Lane>
ZORB_KERNEL_INLINE bool NextStretch(EscapeGroup<Lane>& group)
{
    if (!Lane::IsRenderRunning()) {
        return false;
    }
    if (!group.stretched) {
        for (int k = 0; k < Lane::kWidth; ++k) {
            group.totals[k] = 0;
        }
        group.stretched = true;
    }
    EndStretch(group.tally, group.totals);
    group.stretchEnd = StretchEndFrom(group.steps, group.limit);
    return true;
}

template <class Lane>
ZORB_KERNEL_INLINE typename Lane::Count StepsLeftInStretch(const EscapeGroup<Lane>& group)
{
    return static_cast<typename Lane::Count>(group.stretchEnd - group.steps);
}

// The steps the first `count` groups can all make before one of them reaches the end of its
// stretch.
template <class Lane>
ZORB_KERNEL_INLINE typename Lane::Count StepsLeftInAll(const EscapeGroup<Lane>* groups, int count)
{
    typename Lane::Count left = StepsLeftInStretch(groups[0]);
    for (int g = 1; g < count; ++g) {
        left = StepsLeftInStretch(groups[g]) < left ? StepsLeftInStretch(groups[g]) : left;
    }
    return left;
}

// What a group hands to the client: its counts and last |z|^2, or that it is known to lie
// inside.
template <class Lane>
struct GroupResult {
    using E = typename Lane::Element;
    using Count = typename Lane::Count;

    Count counts[Lane::kWidth];
    E last[Lane::kWidth];
    Count limit;
    bool knownInside;

    // Colour index and smooth value of the first `reported` lanes.
    ZORB_KERNEL_INLINE void Colour(int reported, IRenderCallbackInterface* client, uint8_t* indexes, float* smooth) const
    {
        if (knownInside) {
            for (int k = 0; k < reported; ++k) {
                indexes[k] = kInsideColourIndex;
                smooth[k] = 0.0f;
            }
            return;
        }
        const ColourIndexFromCount<Count> toIndex(limit, client);
        for (int k = 0; k < reported; ++k) {
            indexes[k] = toIndex(counts[k]);
            smooth[k] = indexes[k] == kInsideColourIndex ? 0.0f : static_cast<float>(last[k]);
        }
    }
};

// The result of a group that ran to its end.
template <class Lane>
ZORB_KERNEL_INLINE void SaveResult(const EscapeGroup<Lane>& group, GroupResult<Lane>& out)
{
    out.knownInside = false;
    out.limit = group.limit;
    StoreCounts(group.tally, out.counts);
    if (group.stretched) {
        for (int k = 0; k < Lane::kWidth; ++k) {
            out.counts[k] += group.totals[k];
        }
    }
    group.last.Store(out.last);
}

// The result of a group settled at its start: known to lie inside (whose counts nothing reads),
// or given a limit of 0, which leaves every count and last value 0.
template <class Lane>
ZORB_KERNEL_INLINE void SaveSettledResult(bool knownInside, GroupResult<Lane>& out)
{
    out.knownInside = knownInside;
    out.limit = 0;
    if (knownInside) {
        return;
    }
    for (int k = 0; k < Lane::kWidth; ++k) {
        out.counts[k] = 0;
        out.last[k] = typename Lane::Element(0);
    }
}

// A group's stepped values, copied out of its record for a run: locals stay in registers, where
// a record reached through the row's array would be stored and reloaded at every step. Each copy
// is made a new value (Lane::Renew), or the compiler would keep the record's memory as its home.
template <class Formula, class Lane>
struct Stepping {
    using Count = typename Lane::Count;

    OrbitState<Lane> orbit;
    Lane last;
    typename Lane::Tally tally;

    ZORB_KERNEL_INLINE explicit Stepping(const EscapeGroup<Lane>& group)
    {
        orbit.cRe = group.cRe;
        orbit.cIm = group.cIm;
        orbit.zRe = group.zRe;
        orbit.zIm = group.zIm;
        last = group.last;
        tally = group.tally;
        Lane::Renew(orbit.zRe);
        Lane::Renew(orbit.zIm);
        Lane::Renew(last);
        Renew(tally);
    }
    // The run's end: `steps` more formula steps; escaped when the group's last test failed.
    ZORB_KERNEL_INLINE void GiveBack(EscapeGroup<Lane>& group, Count steps, bool inside) const
    {
        group.zRe = orbit.zRe;
        group.zIm = orbit.zIm;
        group.last = last;
        group.tally = tally;
        group.steps = static_cast<Count>(group.steps + steps);
        group.escaped = !inside;
    }
    // One escape test, on the squares the formula step reads.
    ZORB_KERNEL_INLINE bool Test()
    {
        orbit.zReSq = orbit.zRe * orbit.zRe;
        orbit.zImSq = orbit.zIm * orbit.zIm;
        return EscapeTest(orbit.zReSq + orbit.zImSq, last, tally);
    }
    ZORB_KERNEL_INLINE void Step(const Formula& formula)
    {
        formula.Iterate(orbit);
        orbit.zRe = orbit.zReNext;
    }
};

// One group alone, until its test fails or it reaches the end of its stretch.
template <class Formula, class Lane>
ZORB_KERNEL_INLINE void RunOne(const Formula& formula, EscapeGroup<Lane>* groups)
{
    using Count = typename Lane::Count;
    Stepping<Formula, Lane> a(groups[0]);
    const Count end = StepsLeftInStretch(groups[0]);
    for (Count steps = 0;;) {
        if (!a.Test()) {
            a.GiveBack(groups[0], steps, false);
            return;
        }
        a.Step(formula);
        if (++steps == end) {
            a.GiveBack(groups[0], steps, true);
            return;
        }
    }
}

// Two groups side by side, until one's test fails or they reach the end of their stretch. A
// group whose test fails leaves at once: the group before it has made its step, the group after
// it goes on from that test next time.
template <class Formula, class Lane>
ZORB_KERNEL_INLINE void RunTwo(const Formula& formula, EscapeGroup<Lane>* groups)
{
    using Count = typename Lane::Count;
    Stepping<Formula, Lane> a(groups[0]);
    Stepping<Formula, Lane> b(groups[1]);
    const Count end = StepsLeftInAll(groups, 2);
    for (Count steps = 0;;) {
        if (!a.Test()) {
            a.GiveBack(groups[0], steps, false);
            b.GiveBack(groups[1], steps, true);
            return;
        }
        a.Step(formula);
        if (!b.Test()) {
            a.GiveBack(groups[0], static_cast<Count>(steps + 1), true);
            b.GiveBack(groups[1], steps, false);
            return;
        }
        b.Step(formula);
        if (++steps == end) {
            a.GiveBack(groups[0], steps, true);
            b.GiveBack(groups[1], steps, true);
            return;
        }
    }
}

// Three groups side by side, where a lane runs them from its own code (avx/PowerLoops.h): the
// compiler's allocation of three groups' state spills it.
template <class Formula, class Lane>
ZORB_KERNEL_INLINE void RunThree(const Formula& formula, EscapeGroup<Lane>* groups);

// Calls f(place) for each place 0, 1, ... while it returns true, with the place a compile-time
// constant: a row's places are then fields at fixed offsets that the compiler can keep in
// registers, where an index register would leave them in memory. False once f returned false.
template <int kPlaces, int kPlace = 0, class F>
ZORB_KERNEL_INLINE bool EachPlace(F&& f)
{
    if constexpr (kPlace == kPlaces) {
        return true;
    } else {
        return f(std::integral_constant<int, kPlace>()) && EachPlace<kPlaces, kPlace + 1>(f);
    }
}

// One run of the groups running in `places`, moved to the front first so that the run takes as
// many places as there are groups: until one of them escapes, reaches its limit or the end of
// its stretch. False when no group is running.
template <int kPlaces, class Formula, class Lane>
ZORB_KERNEL_INLINE bool RunPlaces(const Formula& formula, EscapeGroup<Lane>* places)
{
    const auto moveForward = [places](int from, int to) ZORB_KERNEL_INLINE_LAMBDA {
        if (!places[to].running && places[from].running) {
            std::swap(places[from], places[to]);
        }
    };
    if constexpr (kPlaces == 3) {
        moveForward(2, 0);
        moveForward(2, 1);
    }
    if constexpr (kPlaces >= 2) {
        moveForward(1, 0);
    }
    // The conditions on kPlaces keep the constant places of a smaller row within its array.
    constexpr int kThird = kPlaces == 3 ? 2 : 0;
    constexpr int kSecond = kPlaces >= 2 ? 1 : 0;
    if (kPlaces == 3 && places[kThird].running) {
        if constexpr (kPlaces == 3) {
            RunThree(formula, places);
        }
    } else if (kPlaces >= 2 && places[kSecond].running) {
        if constexpr (kPlaces >= 2) {
            RunTwo(formula, places);
        }
    } else if (places[0].running) {
        RunOne(formula, places);
    } else {
        return false;
    }
    return true;
}

} // namespace ZORB_KERNEL_NAMESPACE
