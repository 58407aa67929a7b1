// The loop runners of the 256-bit lanes, built like avx/Kernels256.cpp: the AVX build only, with
// its flags, so everything here lands in namespace avx.
#include "render/avx/Double4Lane.h"
#include "render/avx/Float8Lane.h"
#include "LoopRunsImpl.h"

namespace avx {

// The adapter to the kernel's loops for Float8Lane and Double4Lane. Where a row keeps groups in
// flight (kRunsGroupsInFlight: 64-bit code, not the exponential) the groups take places of a
// Places block and go through RunThree, RunTwo and RunOne, the places in use moved to the front
// and each settled after every run, as RenderRowInFlight does; a group at the end of its stretch
// goes on after NextStretch. A finished group's place stays empty: no row follows. Otherwise a
// group runs by itself.
template <class Formula, class Lane>
struct InFlightLaneLoops {
    static constexpr int kPlaceCount =
        kRunsGroupsInFlight<Formula, Lane> ? (HasPowerLoop<Formula, Lane>::value ? 3 : 2) : 1;

    static int MostAtOnce() { return kPlaceCount; }
    static void Run(const Formula& formula, const LoopStart* starts, int count, LoopEnd* ends)
    {
        if constexpr (kRunsGroupsInFlight<Formula, Lane>) {
            RunInPlaces(formula, starts, count, ends);
        } else {
            RunGroupAlone<Lane>(formula, starts[0], ends[0]);
        }
    }

    static void RunInPlaces(const Formula& formula, const LoopStart* starts, int count, LoopEnd* ends)
    {
        using Count = typename Lane::Count;
        Places<Lane> places;
        for (int p = 0; p < kMostPlaces; ++p) {
            places.steps[p].active = false;
        }
        for (int p = 0; p < count; ++p) {
            const OrbitState<Lane> orbit = OrbitFrom<Lane>(starts[p]);
            const Count limit = CapIterationLimit<Count>(starts[p].limit);
            if (limit == 0) {
                // BeginPlace settles such a group at once: no count and no last value.
                const Count counts[Lane::kWidth] = {};
                const typename Lane::Element last[Lane::kWidth] = {};
                PutEnd(counts, last, orbit.zRe, orbit.zIm, false, ends[p]);
                continue;
            }
            StartPlace(places, p, p, orbit, limit);
        }
        const auto active = [&](int p) { return p < kPlaceCount && places.steps[p].active; };
        for (;;) {
            if (!active(0) && active(2)) {
                SwapPlaces(places, 0, 2);
            }
            if (!active(0) && active(1)) {
                SwapPlaces(places, 0, 1);
            }
            if (!active(1) && active(2)) {
                SwapPlaces(places, 1, 2);
            }
            if (active(2)) {
                if constexpr (HasPowerLoop<Formula, Lane>::value) {
                    RunThree(formula, places);
                }
            } else if (active(1)) {
                RunTwo(formula, places);
            } else if (active(0)) {
                RunOne(formula, places);
            } else {
                return;
            }
            for (int p = 0; p < kPlaceCount; ++p) {
                PlaceSteps<Lane>& steps = places.steps[p];
                if (!steps.active) {
                    continue;
                }
                if (!steps.escaped && steps.steps < steps.limit) {
                    if (steps.steps >= steps.stretchEnd) {
                        NextStretch(places, p);
                    }
                    continue;
                }
                GroupResult<Lane> result;
                SaveResult(places, p, result);
                PutEnd(result.counts, result.last, places.orbits[p].zRe, places.orbits[p].zIm, steps.escaped,
                       ends[steps.group]);
                steps.active = false;
            }
        }
    }
};

constexpr LoopRunner kLoopRunners[2] = {MakeLoopRunner<Float8Lane, InFlightLaneLoops>("Float8Lane", true),
                                        MakeLoopRunner<Double4Lane, InFlightLaneLoops>("Double4Lane", true)};

} // namespace avx
