#pragma once

#include <cstdint>
#include <utility>

#include "render/EscapeGroup.h"
#include "render/Formula.h"
#include "render/FormulaPolicies.h"
#include "render/IRenderCallbackInterface.h"
#include "render/KernelNamespace.h"
#include "render/OrbitState.h"
#include "render/RenderBand.h"
#include "render/View.h"

// The escape-time loop, written once over a formula policy and a lane type. Include it only
// from a unit that instantiates kernels (see KernelNamespace.h).
//
// A band is rendered row by row, bottom row first. A row's groups run through the escape loop
// up to kGroupsAtOnce side by side (EscapeGroup.h): RunOne, RunTwo, or RunThree where the lane
// runs three groups from its own code (avx/PowerLoops.h). Every loop makes at most
// kStepsBetweenStopChecks steps between two looks at the stop flag.
namespace ZORB_KERNEL_NAMESPACE {

// What every group of a band starts from: the band, its client, the formula, and the lanes the
// groups' points are made of.
template <class Formula, class Lane>
struct BandContext {
    const RenderBand* band;
    IRenderCallbackInterface* client;
    Formula formula;
    bool julia;
    // The lanes' distances from their group's first pixel, and from one group to the next.
    Lane offsets;
    Lane groupStep;
    // Julia start points are formed with lane operations, so that each product and sum rounds
    // to the element type on every processor.
    Lane juliaXMin;
    Lane juliaStepX;
    Lane juliaStepY;
    Lane juliaYMax;
};

// The orbit of the group at columns j, j+1, ... of row y. In Julia mode the power formulas start
// z at the pixel; lambda and exp(z) start z at c in both modes (their InitZ), so in Julia mode
// they start every pixel at the constant.
template <class Formula, class Lane>
ZORB_KERNEL_INLINE void StartOrbit(const BandContext<Formula, Lane>& context, OrbitState<Lane>& orbit, int32_t j, int32_t y,
                                   const Lane& column, const Lane& row)
{
    using E = typename Lane::Element;
    if (context.julia) {
        orbit.cRe = Lane(static_cast<E>(context.client->GetJuliaRe()));
        orbit.cIm = Lane(static_cast<E>(context.client->GetJuliaIm()));
        orbit.zRe = (context.juliaXMin + context.juliaStepX * Lane(static_cast<E>(j))) + context.offsets;
        orbit.zIm = context.juliaStepY * Lane(static_cast<E>(y)) - context.juliaYMax;
    } else {
        orbit.cRe = column;
        orbit.cIm = row;
    }
    context.formula.InitZ(orbit);
}

// Hands a finished group's pixels below colEnd to the client, lane 0 first; false once the
// render has been stopped.
template <class Formula, class Lane>
ZORB_KERNEL_INLINE bool ReportGroup(const BandContext<Formula, Lane>& context, const GroupResult<Lane>& group, int32_t j,
                                    int32_t y)
{
    constexpr int kWidth = Lane::kWidth;
    const int32_t colEnd = context.band->colEnd;
    const int reported = colEnd - j < kWidth ? colEnd - j : kWidth;
    uint8_t indexes[kWidth];
    float smooth[kWidth];
    group.Colour(reported, context.client, indexes, smooth);
    for (int k = 0; k < reported; ++k) {
        context.client->SetPixel(static_cast<uint32_t>(j + k), static_cast<uint32_t>(y), indexes[k], smooth[k]);
    }
    return Lane::IsRenderRunning();
}

// A row's groups: kWidth columns each, the last one cut at colEnd.
template <class Lane>
ZORB_KERNEL_INLINE int32_t GroupsPerRow(const RenderBand& band)
{
    return band.colEnd > band.colStart ? (band.colEnd - band.colStart + Lane::kWidth - 1) / Lane::kWidth : 0;
}

// The result slots a band keeps on its stack, one per group of a part of a row: the kernels
// allocate nothing, and a row as wide as a large picture's would not fit a thread's stack.
constexpr int32_t kResultSlots = 512;
static_assert((kResultSlots & (kResultSlots - 1)) == 0, "a group's slot is its index modulo the slots");

template <class Lane>
ZORB_KERNEL_INLINE GroupResult<Lane>& ResultSlot(GroupResult<Lane>* results, int32_t index)
{
    return results[index & (kResultSlots - 1)];
}

// Begins the group at `index` of row y, columns j, j+1, ...: started in `group` when it needs
// iterating (true), otherwise settled at its start into its result slot (false).
template <class Formula, class Lane>
ZORB_KERNEL_INLINE bool BeginGroup(const BandContext<Formula, Lane>& context, EscapeGroup<Lane>& group, int32_t index,
                                   int32_t j, int32_t y, const Lane& column, const Lane& row, GroupResult<Lane>& slot)
{
    OrbitState<Lane> orbit;
    StartOrbit(context, orbit, j, y, column, row);
    // The known-inside shortcut assumes z starts at 0 with c the pixel: set mode only.
    if (!context.julia && context.formula.IsKnownInside(orbit)) {
        SaveSettledResult(true, slot);
        return false;
    }
    const auto limit = CapIterationLimit<typename Lane::Count>(context.client->GetMaxIterations());
    if (limit == 0) {
        SaveSettledResult(false, slot);
        return false;
    }
    StartGroup(group, index, orbit, limit);
    return true;
}

// The band's and the row's values are left in memory across a run, so that the run's loop has
// every vector register: the register allocator otherwise keeps them in registers through the
// loop, which does not use them, and spills the loop's own values onto its chain.
template <class Context, class Lane>
ZORB_KERNEL_INLINE void LeaveInMemory(const Context& context, const Lane& row, const Lane& column)
{
    __asm__ volatile("" : : "r"(&context), "r"(&row), "r"(&column) : "memory");
}

// One row, with up to kGroupsAtOnce of its groups running side by side. A group that finishes
// gives its place to the row's next group, so that the groups' different lengths leave no place
// idle until the part of the row the slots hold runs out. A finished group's result waits in
// its slot of `results` until every group left of it has finished: after each run the groups
// left of the leftmost running one are reported in column order, each followed by the stop
// check; every stretch's end checks the flag as well. The row is taken kResultSlots groups at a
// time: the next part begins once the last has been reported. False once the render has been
// stopped. A group's GetMaxIterations can come before the SetPixel calls of groups left of it;
// the pixels, their order and every call's count and arguments are the same either way, and the
// program's clients answer GetMaxIterations from what they fixed at the render's start.
template <class Formula, class Lane>
ZORB_KERNEL_INLINE bool RenderRow(const BandContext<Formula, Lane>& context, GroupResult<Lane>* results, int32_t y,
                                  const Lane& row, Lane column)
{
    constexpr int kWidth = Lane::kWidth;
    constexpr int kPlaces = kGroupsAtOnce<Formula, Lane>;
    static_assert(kPlaces >= 1 && kPlaces <= 3, "one, two or three groups at once");
    const int32_t colStart = context.band->colStart;
    const int32_t groupsPerRow = GroupsPerRow<Lane>(*context.band);
    int32_t next = 0;
    int32_t reported = 0;
    // Where the part of the row the slots hold ends.
    int32_t partEnd = 0;
    // Each place is reached as a constant (EachPlace, RunPlaces), which lets the compiler keep
    // the records in registers from one run to the next, except where a lane's own loop reads
    // them from memory.
    EscapeGroup<Lane> places[kPlaces];
    // The row's bookkeeping stays in lambdas over its locals, which the compiler keeps in
    // registers: where groups run a few steps each, as in wide renders at low limits, the
    // bookkeeping is much of the time, and a struct of the row's state reached through a pointer
    // puts a load or a store in every one of its steps.
    //
    // Puts the row's next group that needs iterating in place p, passing over the groups settled
    // at their start.
    auto refill = [&](auto p) ZORB_KERNEL_INLINE_LAMBDA {
        places[p].running = false;
        while (next < partEnd) {
            const int32_t n = next++;
            const bool running = BeginGroup(context, places[p], n, colStart + n * kWidth, y, column, row,
                                            ResultSlot(results, n));
            column += context.groupStep;
            if (running) {
                return;
            }
        }
    };
    // After a run: a finished group leaves its result and its place to the next group, and a
    // group at the end of its stretch goes on to the next. False once the render has been
    // stopped.
    auto settle = [&](auto p) ZORB_KERNEL_INLINE_LAMBDA {
        EscapeGroup<Lane>& group = places[p];
        if (!group.running) {
            return true;
        }
        if (!IsDone(group)) {
            return group.steps < group.stretchEnd || NextStretch(group);
        }
        SaveResult(group, ResultSlot(results, group.index));
        refill(p);
        return true;
    };
    // Reports every finished group left of the leftmost running one; false once the render has
    // been stopped.
    auto reportFinished = [&]() ZORB_KERNEL_INLINE_LAMBDA {
        int32_t firstRunning = next;
        EachPlace<kPlaces>([&](auto p) ZORB_KERNEL_INLINE_LAMBDA {
            firstRunning = places[p].running && places[p].index < firstRunning ? places[p].index : firstRunning;
            return true;
        });
        for (; reported < firstRunning; ++reported) {
            if (!ReportGroup(context, ResultSlot(results, reported), colStart + reported * kWidth, y)) {
                return false;
            }
        }
        return Lane::IsRenderRunning();
    };

    for (;;) {
        if (!reportFinished()) {
            return false;
        }
        LeaveInMemory(context, row, column);
        if (!RunPlaces<kPlaces>(context.formula, places)) {
            // Every group begun so far has been reported: the slots take the row's next part.
            if (next == groupsPerRow) {
                return true;
            }
            partEnd = groupsPerRow - next > kResultSlots ? next + kResultSlots : groupsPerRow;
            EachPlace<kPlaces>([&](auto p) ZORB_KERNEL_INLINE_LAMBDA {
                refill(p);
                return true;
            });
            continue;
        }
        if (!EachPlace<kPlaces>(settle)) {
            return false;
        }
    }
}

template <class Formula, class Lane>
ZORB_KERNEL_INLINE BandContext<Formula, Lane> MakeBandContext(const RenderBand* band, IRenderCallbackInterface* client,
                                                              const View* view)
{
    using E = typename Lane::Element;
    constexpr int kWidth = Lane::kWidth;
    E offsetValues[kWidth];
    for (int k = 0; k < kWidth; ++k) {
        offsetValues[k] = static_cast<E>(k * band->stepX);
    }
    BandContext<Formula, Lane> context{band, client, Formula(), false, Lane::Load(offsetValues),
                                       Lane(static_cast<E>(kWidth * band->stepX)), Lane(static_cast<E>(view->xMin)),
                                       Lane(static_cast<E>(view->stepX)), Lane(static_cast<E>(view->stepY)),
                                       Lane(static_cast<E>(view->yMax))};
    context.formula.Init();
    context.julia = client->IsJulia();
    return context;
}

// Renders one band, bottom row first. Pixel (x, y) stands for (xMin + x*stepX, y*stepY - yMax).
// Set mode builds the points by accumulation in the element type; Julia mode computes the
// start of each orbit directly. Returns at the first check that finds RenderRunningFlag clear.
template <class Formula, class Lane>
void RenderEscapeTime(const RenderBand* band, IRenderCallbackInterface* client)
{
    using E = typename Lane::Element;
    const View* view = client->GetView();
    Lane rowValue(static_cast<E>(band->rowEnd * band->stepY - view->yMax));
    const Lane rowStep(static_cast<E>(band->stepY));
    const E columnStart = static_cast<E>(band->colStart * band->stepX + view->xMin);
    const BandContext<Formula, Lane> context = MakeBandContext<Formula, Lane>(band, client, view);
    if (!Lane::IsRenderRunning()) {
        return;
    }
    // Left unset: a slot is written before it is read.
    GroupResult<Lane> results[kResultSlots];
    for (int32_t y = band->rowEnd; y > band->rowStart; --y) {
        const Lane row(rowValue);
        const Lane column = Lane(columnStart) + context.offsets;
        const bool running = RenderRow(context, results, y, row, column);
        if (!running) {
            return;
        }
        rowValue -= rowStep;
        if ((y & 15) == 0) {
            client->StepProgress();
        }
        if (!Lane::IsRenderRunning()) {
            return;
        }
    }
}

// The kernel of each formula, RenderLambda to RenderExp, the names the kernel tables take.
#define ZORB_DEFINE_KERNEL(Name)                                                          \
    template <class Lane>                                                                 \
    void Render##Name(const RenderBand* band, IRenderCallbackInterface* client)           \
    {                                                                                     \
        RenderEscapeTime<Name##Formula<Lane>, Lane>(band, client);                        \
    }
ZORB_FOR_EACH_FORMULA(ZORB_DEFINE_KERNEL)
#undef ZORB_DEFINE_KERNEL

} // namespace ZORB_KERNEL_NAMESPACE
