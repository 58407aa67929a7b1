#pragma once

// The loop runners of one lane set, written once over the lane type. Include it only from a
// unit compiled like that set's kernels, after its lane headers (and after ZORB_KERNELS_128
// where that applies): everything here lands in the unit's kernel namespace (see
// render/KernelNamespace.h), so no copy built with vector flags can stand in for another's.
// For the same reason nothing here instantiates functions of the standard library but the
// flag's atomic operations, which are always inlined.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "LoopRuns.h"
#include "render/EscapeGroup.h"
#include "render/Formula.h"
#include "render/FormulaPolicies.h"
#include "render/KernelNamespace.h"
#include "render/OrbitState.h"
#include "render/RenderEscapeTime.h"
#include "render/RenderRunningFlag.h"

namespace ZORB_KERNEL_NAMESPACE {

// What every lane set shares: starts and ends in the test's terms, the plain loop, and the
// runner table. None of it knows how the kernel drives its groups.

template <class Lane>
Lane LaneFrom(const double* values)
{
    using E = typename Lane::Element;
    E elements[Lane::kWidth];
    for (int k = 0; k < Lane::kWidth; ++k) {
        elements[k] = static_cast<E>(values[k]);
    }
    return Lane::Load(elements);
}

template <class Lane>
void PutLane(const Lane& lane, double* out)
{
    typename Lane::Element elements[Lane::kWidth];
    lane.Store(elements);
    for (int k = 0; k < Lane::kWidth; ++k) {
        out[k] = static_cast<double>(elements[k]);
    }
}

// The orbit a group starts with; the formula's InitZ is left out, z being part of the start.
template <class Lane>
OrbitState<Lane> OrbitFrom(const LoopStart& start)
{
    OrbitState<Lane> orbit;
    orbit.cRe = LaneFrom<Lane>(start.cRe);
    orbit.cIm = LaneFrom<Lane>(start.cIm);
    orbit.zRe = LaneFrom<Lane>(start.zRe);
    orbit.zIm = LaneFrom<Lane>(start.zIm);
    return orbit;
}

// A group's end from its counts, last values and z as its loop left them. Lanes past the
// lane's width read 0.
template <class Lane>
void PutEnd(const typename Lane::Count* counts, const typename Lane::Element* last, const Lane& zRe, const Lane& zIm,
            bool escaped, LoopEnd& end)
{
    end = LoopEnd{};
    for (int k = 0; k < Lane::kWidth; ++k) {
        end.counts[k] = counts[k];
        end.last[k] = static_cast<double>(last[k]);
    }
    PutLane(zRe, end.zRe);
    PutLane(zIm, end.zIm);
    end.escaped = escaped;
}

// The loop every lane's loops must agree with, one group alone: the escape test with the lane's
// Select, LessThan and UpdateCounts, then the policy's step. The limit must fit the lane's Count.
template <class Formula, class Lane>
void RunPlainLoop(const Formula& formula, const LoopStart& start, LoopEnd& end)
{
    using E = typename Lane::Element;
    OrbitState<Lane> orbit = OrbitFrom<Lane>(start);
    const Lane bound(E(4));
    Lane last;
    Lane previous = Lane::AllSet();
    typename Lane::Counter counter;
    bool escaped = false;
    for (uint64_t steps = 0; steps < start.limit;) {
        orbit.zReSq = orbit.zRe * orbit.zRe;
        orbit.zImSq = orbit.zIm * orbit.zIm;
        const Lane sizeSq = orbit.zReSq + orbit.zImSq;
        Lane::Select(previous, last, sizeSq);
        const Lane inside = Lane::LessThan(sizeSq, bound);
        if (!Lane::UpdateCounts(inside, counter)) {
            escaped = true;
            break;
        }
        previous = inside;
        formula.Iterate(orbit);
        orbit.zRe = orbit.zReNext;
        ++steps;
    }
    typename Lane::Count counts[Lane::kWidth];
    E lastValues[Lane::kWidth];
    counter.Store(counts);
    last.Store(lastValues);
    PutEnd(counts, lastValues, orbit.zRe, orbit.zIm, escaped, end);
}

// Calls visit with the policy of formula id `formula`, set up as a kernel call sets it up
// (lambda read from LambdaConstant); `otherwise` for an unknown id.
template <class Lane, class Result, class Visit>
Result WithFormula(int formula, Result otherwise, const Visit& visit)
{
    switch (formula) {
#define ZORB_LOOP_RUNS_FORMULA(Name)    \
    case Formula::Name: {               \
        Name##Formula<Lane> policy;     \
        policy.Init();                  \
        return visit(policy);           \
    }
        ZORB_FOR_EACH_FORMULA(ZORB_LOOP_RUNS_FORMULA)
#undef ZORB_LOOP_RUNS_FORMULA
    default:
        return otherwise;
    }
}

// RenderRunningFlag set for a run, as a render sets it: the loops look at it at the end of every
// stretch of steps. The value before is put back.
class RunningForLoops {
public:
    RunningForLoops() : was_(RenderRunningFlag.exchange(true)) {}
    ~RunningForLoops() { RenderRunningFlag.exchange(was_); }
    RunningForLoops(const RunningForLoops&) = delete;
    RunningForLoops& operator=(const RunningForLoops&) = delete;

private:
    bool was_;
};

// A lane type's runner over its lane set's adapter. Adapter<Formula, Lane> has
//     static int MostAtOnce();
//     static void Run(const Formula&, const LoopStart* starts, int count, LoopEnd* ends);
// which run `count` groups started together through the kernel's loops.
template <class Lane, template <class, class> class Adapter>
struct LoopRunnerOf {
    static int MostAtOnce(int formula)
    {
        return WithFormula<Lane>(formula, 0, [](const auto& policy) {
            return Adapter<std::decay_t<decltype(policy)>, Lane>::MostAtOnce();
        });
    }
    static void RunTogether(int formula, const LoopStart* starts, int count, LoopEnd* ends)
    {
        const RunningForLoops running;
        WithFormula<Lane>(formula, false, [&](const auto& policy) {
            Adapter<std::decay_t<decltype(policy)>, Lane>::Run(policy, starts, count, ends);
            return true;
        });
    }
    static void RunPlain(int formula, const LoopStart& start, LoopEnd& end)
    {
        WithFormula<Lane>(formula, false, [&](const auto& policy) {
            RunPlainLoop<std::decay_t<decltype(policy)>, Lane>(policy, start, end);
            return true;
        });
    }
};

template <class Lane, template <class, class> class Adapter>
constexpr LoopRunner MakeLoopRunner(const char* lane, bool needsAvx)
{
    return LoopRunner{lane,
                      Lane::kWidth,
                      std::is_same_v<typename Lane::Element, float>,
                      needsAvx,
                      &LoopRunnerOf<Lane, Adapter>::MostAtOnce,
                      &LoopRunnerOf<Lane, Adapter>::RunTogether,
                      &LoopRunnerOf<Lane, Adapter>::RunPlain};
}

// ---------------------------------------------------------------------------------------------
// The adapter to the kernel's loops, the one part that knows how the kernel drives its groups:
// the groups take the places a row gives them (EscapeGroup.h) and run through RunPlaces, each
// settled after every run as RenderRow does: a group at the end of its stretch goes on after
// NextStretch. A finished group's place
// stays empty: no row follows.
template <class Formula, class Lane>
struct RowLoops {
    static constexpr int kPlaces = kGroupsAtOnce<Formula, Lane>;

    static int MostAtOnce() { return kPlaces; }
    static void Run(const Formula& formula, const LoopStart* starts, int count, LoopEnd* ends)
    {
        using Count = typename Lane::Count;
        EscapeGroup<Lane> places[kPlaces] = {};
        for (int p = 0; p < count; ++p) {
            const OrbitState<Lane> orbit = OrbitFrom<Lane>(starts[p]);
            const Count limit = CapIterationLimit<Count>(starts[p].limit);
            if (limit == 0) {
                // A row settles such a group as it begins: no count and no last value.
                GroupResult<Lane> result;
                SaveSettledResult(false, result);
                PutEnd(result.counts, result.last, orbit.zRe, orbit.zIm, false, ends[p]);
                continue;
            }
            StartGroup(places[p], p, orbit, limit);
        }
        while (RunPlaces<kPlaces>(formula, places)) {
            for (int p = 0; p < kPlaces; ++p) {
                EscapeGroup<Lane>& group = places[p];
                if (!group.running) {
                    continue;
                }
                if (!IsDone(group)) {
                    if (group.steps >= group.stretchEnd) {
                        NextStretch(group);
                    }
                    continue;
                }
                GroupResult<Lane> result;
                SaveResult(group, result);
                PutEnd(result.counts, result.last, group.zRe, group.zIm, group.escaped, ends[group.index]);
                group.running = false;
            }
        }
    }
};

} // namespace ZORB_KERNEL_NAMESPACE
