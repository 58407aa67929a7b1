#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "KernelTestSupport.h"
#include "LoopRuns.h"

// Names the runner in gtest messages instead of dumping its bytes.
void PrintTo(const LoopRunner& runner, std::ostream* out)
{
    *out << runner.lane;
}

// The kernel's loops, however many groups they run at once and however they hand a group on from
// one loop to another, end every group exactly where the plain loop ends it alone: the same
// counts, last values and escape, bit for bit, and the same z where the group did not escape.

namespace {

constexpr uint64_t kStretch = 16384; // the kernel's steps between two looks at the stop flag
constexpr uint64_t kLongest = 40000; // the longest limit: two stretch ends crossed

const char* const kFormulaNames[] = {"", "Lambda", "Power2", "Power3", "Power4", "Exp"};

// The processor's default NaN, the one every invalid operation gives. An operation on two NaNs
// passes on one of them, and the loops leave open which (a sum may take its operands in either
// order); with every NaN alike no result depends on it.
double DefaultNaN()
{
    const uint64_t bits = 0xFFF8000000000000u;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
const double kInf = HUGE_VAL;

// Lambda as the window starts with it (|lambda| just above 1: an orbit that leaves never comes
// back), and one for which escaped lanes come back and every bounded orbit closes in on 0,
// slowly enough to stay clear of subnormal numbers for the longest limit.
const ComplexConstant kComingBackLambda = {-0.99, 0.0};

struct LaneStart {
    double zRe, zIm, cRe, cIm;
};

uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// What a case builds its runs for: one lane type's loops, one formula, the number of groups run
// together, and lambda.
class Setting {
public:
    Setting(const LoopRunner& runner, int formula, int arity, ComplexConstant lambda, uint64_t seed)
        : runner(runner), formula(formula), arity(arity), lambda(lambda), random(seed)
    {
    }

    const LoopRunner& runner;
    const int formula;
    const int arity;
    const ComplexConstant lambda;
    mutable std::mt19937_64 random;

    bool IsPower() const { return formula >= 2 && formula <= 4; }
    bool ComingBackLambda() const { return lambda.re == kComingBackLambda.re && lambda.im == kComingBackLambda.im; }

    // The value as the lane holds it.
    double Value(double value) const { return runner.isFloat ? static_cast<double>(static_cast<float>(value)) : value; }
    LaneStart Lane(double zRe, double zIm, double cRe = 0, double cIm = 0) const
    {
        return {Value(zRe), Value(zIm), Value(cRe), Value(cIm)};
    }
    double Uniform(double low, double high) const { return std::uniform_real_distribution<double>(low, high)(random); }
    int Below(int count) const { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    // A group of the given lanes, repeated across its width.
    LoopStart Group(const std::vector<LaneStart>& lanes, uint64_t limit) const
    {
        LoopStart start{};
        for (int k = 0; k < runner.width; ++k) {
            const LaneStart& lane = lanes[k % lanes.size()];
            start.zRe[k] = lane.zRe;
            start.zIm[k] = lane.zIm;
            start.cRe[k] = lane.cRe;
            start.cIm[k] = lane.cIm;
        }
        start.limit = limit;
        return start;
    }

    // The tests a lane passes before it first fails, by the plain loop; `limit` if it never does.
    uint64_t StepsInside(const LaneStart& lane, uint64_t limit) const
    {
        LoopEnd end;
        runner.runPlain(formula, Group({lane}, limit), end);
        return end.counts[0];
    }
};

// The value `ulps` steps of the lane's precision away.
double Ulps(const Setting& s, double value, int ulps)
{
    for (; ulps != 0; ulps += ulps > 0 ? -1 : 1) {
        const double toward = ulps > 0 ? 4.0 : -4.0;
        value = s.runner.isFloat ? std::nextafter(static_cast<float>(value), static_cast<float>(toward))
                                 : std::nextafter(value, toward);
    }
    return value;
}

// exp(z) has no orbit that stays inside the radius but where rounding happens to make a fixed
// point of the repelling ones at 0.318 +- 1.337i: one is looked for among their neighbours, and
// there may be none in the lane's precision.
std::vector<LaneStart> LastingExpLanes(const Setting& s)
{
    for (double sign : {1.0, -1.0}) {
        const double re = s.Value(0.31813150520476413);
        const double im = s.Value(sign * 1.3372357014306895);
        for (int a = -3; a <= 3; ++a) {
            for (int b = -3; b <= 3; ++b) {
                const LaneStart lane{Ulps(s, re, a), Ulps(s, im, b), 0, 0};
                if (s.StepsInside(lane, kLongest) == kLongest) {
                    return {lane};
                }
            }
        }
    }
    return {};
}

// Orbits that stay inside the radius for ever in both precisions: cycles that every step makes
// exactly, or with the coming-back lambda orbits closing in on 0.
std::vector<LaneStart> LastingLanes(const Setting& s)
{
    switch (s.formula) {
    case 1:
        if (s.ComingBackLambda()) {
            return {s.Lane(0, 0), s.Lane(0.5, 0), s.Lane(-0.25, 0.375), s.Lane(1.5, -0.5)};
        }
        return {s.Lane(0, 0), s.Lane(1, 0)}; // 0 is a fixed point, and 1 goes there
    case 2:
        // 0 -> -1 -> 0; 0 -> i -> -1 + i -> -i -> -1 + i.
        return {s.Lane(0, 0), s.Lane(0, 0, -1, 0), s.Lane(0, 0, 0, 1)};
    case 3:
        return {s.Lane(0, 0), s.Lane(0, 0, 0, 1), s.Lane(0, 0, 0, -1)}; // 0 -> i -> 0
    case 4:
        return {s.Lane(0, 0), s.Lane(0, 0, -1, 0)}; // 0 -> -1 -> 0
    default:
        return LastingExpLanes(s);
    }
}

// Lanes that start outside the radius and come back inside, or leave and come back.
std::vector<LaneStart> ComingBackLanes(const Setting& s)
{
    switch (s.formula) {
    case 1:
        // With the coming-back lambda: 2 -> 1.98; -1.01 -> 2.0098, out a few steps, then in.
        return {s.Lane(2, 0), s.Lane(-1.01, 0), s.Lane(-1.02, 0.01)};
    case 5:
        // exp(-3 + 0.5i) is near 0: in twice, then out for good.
        return {s.Lane(-3, 0.5), s.Lane(-2.5, -2), s.Lane(1.2, 2.5)};
    default: {
        // 2 -> 2^p - 2^p = 0 -> c: out, in, out.
        const double c = -std::pow(2.0, s.formula);
        return {s.Lane(2, 0, c, 0), s.Lane(0, 2, s.formula == 3 ? 0 : c, s.formula == 3 ? 8 : 0),
                s.Lane(1.5, 1.5, -1, 0.5)};
    }
    }
}

// Lanes that leave later the larger e is: the powers' z = 0 with c just beyond the cusp of
// their main component on the real axis; the lambda map's z = 2^-e, which leaves the repelling
// fixed point 0 a little each step; exp(z) has no such family.
bool HasLeavingFamily(const Setting& s)
{
    return s.formula != 5 && !(s.formula == 1 && s.ComingBackLambda());
}
LaneStart LeavingLane(const Setting& s, int e)
{
    if (s.formula == 1) {
        return s.Lane(std::ldexp(1.0, -e), 0);
    }
    const double p = s.formula;
    const double zCusp = std::pow(p, -1.0 / (p - 1));
    return s.Lane(0, 0, zCusp - std::pow(zCusp, p) + std::ldexp(1.0, -e), 0);
}

// A lane of the family that leaves after at least `steps` tests but before the longest limit, as
// near `steps` as the precision allows; none where the family has none.
std::vector<LaneStart> LaneLeavingAfter(const Setting& s, uint64_t steps)
{
    if (!HasLeavingFamily(s)) {
        return {};
    }
    int low = 1;
    int high = s.formula == 1 ? (s.runner.isFloat ? 125 : 1020) : (s.runner.isFloat ? 30 : 60);
    if (s.StepsInside(LeavingLane(s, high), kLongest) < steps) {
        return {};
    }
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (s.StepsInside(LeavingLane(s, middle), kLongest) >= steps ? high : low) = middle;
    }
    const LaneStart lane = LeavingLane(s, high);
    if (s.StepsInside(lane, kLongest) >= kLongest) {
        return {};
    }
    return {lane};
}

// Lanes of every kind with the tests each passes before it leaves, to pick from by that count.
class LanePool {
public:
    explicit LanePool(const Setting& s)
    {
        for (int i = 0; i < 1500; ++i) {
            LaneStart lane = RandomLane(s);
            if (i % 3 == 0 && HasLeavingFamily(s)) {
                lane = LeavingLane(s, 2 + s.Below(s.formula == 1 ? (s.runner.isFloat ? 40 : 60) : 24));
            } else if (i % 3 == 1 && s.formula == 5) {
                // Near the repelling fixed points, where orbits linger before they leave.
                const double radius = std::pow(10.0, -s.Uniform(0.5, 6));
                const double angle = s.Uniform(0, 6.283185307179586);
                lane = s.Lane(0.31813150520476413 + radius * std::cos(angle),
                              (i % 2 ? 1 : -1) * 1.3372357014306895 + radius * std::sin(angle));
            }
            const uint64_t steps = s.StepsInside(lane, kMostSteps);
            if (steps < kMostSteps) {
                leaving_.push_back({lane, steps});
            }
        }
    }

    // A lane that leaves after steps in [low, high], or the one nearest to that.
    LaneStart Leaving(const Setting& s, uint64_t low, uint64_t high) const
    {
        std::vector<const Timed*> fitting;
        const Timed* nearest = &leaving_.front();
        const auto distance = [&](uint64_t steps) {
            return steps < low ? low - steps : steps > high ? steps - high : 0;
        };
        for (const Timed& timed : leaving_) {
            if (distance(timed.steps) == 0) {
                fitting.push_back(&timed);
            }
            if (distance(timed.steps) < distance(nearest->steps)) {
                nearest = &timed;
            }
        }
        return fitting.empty() ? nearest->lane : fitting[s.Below(static_cast<int>(fitting.size()))]->lane;
    }

    // A lane that is still inside after `steps` tests.
    LaneStart Lasting(const Setting& s, uint64_t steps) const { return Leaving(s, steps + 1, kMostSteps); }

    static LaneStart RandomLane(const Setting& s)
    {
        if (s.IsPower() && s.Below(2) == 0) {
            return s.Lane(0, 0, s.Uniform(-2, 0.6), s.Uniform(-1.2, 1.2));
        }
        const double zRe = s.Uniform(-2.2, 2.2);
        const double zIm = s.Uniform(-2.2, 2.2);
        return s.Lane(zRe, zIm, s.Uniform(-2.5, 2.5), s.Uniform(-2.5, 2.5));
    }

private:
    static constexpr uint64_t kMostSteps = 2000;
    struct Timed {
        LaneStart lane;
        uint64_t steps;
    };
    std::vector<Timed> leaving_;
};

using GroupsTogether = std::vector<LoopStart>; // the groups run together, `arity` of them
using RunsOfCase = std::vector<GroupsTogether>;

struct LoopCase {
    const char* name;
    RunsOfCase (*runs)(const Setting& s, const LanePool& pool);
    ComplexConstant lambda;
    // Runs other than another case's only for the lambda map.
    bool lambdaMapOnly;
};

// Orbits of all kinds, with limits from 1 to 600.
RunsOfCase RandomRuns(const Setting& s, const LanePool& pool)
{
    RunsOfCase runs;
    for (int r = 0; r < 12; ++r) {
        GroupsTogether run;
        for (int g = 0; g < s.arity; ++g) {
            std::vector<LaneStart> lanes;
            for (int k = 0; k < s.runner.width; ++k) {
                lanes.push_back(s.Below(2) ? LanePool::RandomLane(s) : pool.Leaving(s, 0, 600));
            }
            run.push_back(s.Group(lanes, 1 + s.Below(600)));
        }
        runs.push_back(run);
    }
    return runs;
}

// One test, inside or not, and one step.
RunsOfCase LimitOfOne(const Setting& s, const LanePool& pool)
{
    RunsOfCase runs;
    for (int r = 0; r < 3; ++r) {
        GroupsTogether run;
        for (int g = 0; g < s.arity; ++g) {
            std::vector<LaneStart> lanes = {pool.Leaving(s, 0, 0), pool.Lasting(s, 3), LanePool::RandomLane(s)};
            std::rotate(lanes.begin(), lanes.begin() + (r + g) % lanes.size(), lanes.end());
            run.push_back(s.Group(lanes, 1));
        }
        runs.push_back(run);
    }
    return runs;
}

// |z|^2 from exactly 4 (not inside) up, and infinite.
RunsOfCase LeavingAtFirstTest(const Setting& s, const LanePool&)
{
    const std::vector<LaneStart> outside = {s.Lane(2, 0, 0.5, 0.5), s.Lane(0, -2, -1, 0), s.Lane(-1.5, 1.5, 0, 0),
                                            s.Lane(-2, 0, 0, 0),    s.Lane(kInf, 0, 0, 0), s.Lane(3, -4, 0.25, 0)};
    GroupsTogether run;
    for (int g = 0; g < s.arity; ++g) {
        std::vector<LaneStart> lanes(outside.begin() + g, outside.end());
        lanes.insert(lanes.end(), outside.begin(), outside.begin() + g);
        run.push_back(s.Group(lanes, 100));
    }
    return {run};
}

// Group `first` leaves first, at its first test or a few steps in, every lane of it at once; of
// the others one leaves next, every lane at once, and the last goes on longest with lanes that
// leave at different steps. The others go on together from where the first left them.
RunsOfCase FirstToLeaveAtEachPlace(const Setting& s, const LanePool& pool)
{
    RunsOfCase runs;
    for (int first = 0; first < s.arity; ++first) {
        for (const uint64_t early : {0, 3}) {
            for (int order = 0; order < (s.arity > 2 ? 2 : 1); ++order) {
                GroupsTogether run(s.arity);
                int later = 0;
                for (int g = 0; g < s.arity; ++g) {
                    if (g == first) {
                        run[g] = s.Group({pool.Leaving(s, early, early == 0 ? 0 : early + 5)}, 1000);
                    } else if (later++ == order) {
                        run[g] = s.Group({pool.Leaving(s, 12, 20)}, 1000);
                    } else {
                        run[g] = s.Group({pool.Leaving(s, 30, 300), pool.Leaving(s, 8, 25), pool.Leaving(s, 0, 40)},
                                         1000);
                    }
                }
                runs.push_back(run);
            }
        }
    }
    return runs;
}

// Group `first` reaches its limit first, every lane still inside; the others later, each at its
// own limit or escape.
RunsOfCase FirstToReachItsLimitAtEachPlace(const Setting& s, const LanePool& pool)
{
    RunsOfCase runs;
    for (int first = 0; first < s.arity; ++first) {
        GroupsTogether run(s.arity);
        int later = 0;
        for (int g = 0; g < s.arity; ++g) {
            const uint64_t limit = g == first ? 7 : 25 + 20 * later++;
            run[g] = s.Group({pool.Lasting(s, limit), pool.Lasting(s, limit), pool.Leaving(s, 2, limit)}, limit);
        }
        runs.push_back(run);
    }
    return runs;
}

// Each lane of a group leaves at its own step.
RunsOfCase LanesLeavingAtDifferentSteps(const Setting& s, const LanePool& pool)
{
    RunsOfCase runs;
    for (int r = 0; r < 3; ++r) {
        GroupsTogether run;
        for (int g = 0; g < s.arity; ++g) {
            std::vector<LaneStart> lanes;
            for (int k = 0; k < s.runner.width; ++k) {
                const uint64_t steps = 1 + 4 * ((k + g + r) % s.runner.width) + g;
                lanes.push_back(pool.Leaving(s, steps, steps));
            }
            run.push_back(s.Group(lanes, 1000));
        }
        runs.push_back(run);
    }
    return runs;
}

// NaN and infinity in each part of z and c, carried along by a lane that stays inside; a scalar
// group is such a lane by itself.
RunsOfCase NaNAndInfinity(const Setting& s, const LanePool& pool)
{
    std::vector<LaneStart> odd;
    const LaneStart base = pool.Lasting(s, 60);
    for (double value : {DefaultNaN(), kInf, -kInf}) {
        for (int part = 0; part < 4; ++part) {
            LaneStart lane = part < 2 ? s.Lane(0.25, -0.5, base.cRe, base.cIm) : base;
            (part == 0 ? lane.zRe : part == 1 ? lane.zIm : part == 2 ? lane.cRe : lane.cIm) = s.Value(value);
            odd.push_back(lane);
        }
    }
    RunsOfCase runs;
    const int width = s.runner.width;
    const int perGroup = width > 1 ? width - 1 : 1;
    for (size_t first = 0; first < odd.size(); first += perGroup * s.arity) {
        GroupsTogether run;
        for (int g = 0; g < s.arity; ++g) {
            std::vector<LaneStart> lanes;
            for (int k = 0; k < width; ++k) {
                if (width > 1 && k == g % width) {
                    lanes.push_back(pool.Lasting(s, 60));
                } else {
                    lanes.push_back(odd[(first + g * perGroup + lanes.size()) % odd.size()]);
                }
            }
            run.push_back(s.Group(lanes, 60));
        }
        runs.push_back(run);
    }
    return runs;
}

// Every lane inside at every test up to the limit.
RunsOfCase InsideToTheLimit(const Setting& s, const LanePool& pool)
{
    RunsOfCase runs;
    for (const uint64_t limit : {2, 19, 37}) {
        GroupsTogether run;
        for (int g = 0; g < s.arity; ++g) {
            std::vector<LaneStart> lanes = LastingLanes(s);
            lanes.push_back(pool.Lasting(s, limit + g));
            lanes.push_back(pool.Lasting(s, limit));
            std::swap(lanes.front(), lanes[g % lanes.size()]);
            run.push_back(s.Group(lanes, limit + g));
        }
        runs.push_back(run);
    }
    return runs;
}

// Lanes that leave the radius and come back, among lanes that stay or leave for good.
RunsOfCase ComingBack(const Setting& s, const LanePool& pool)
{
    RunsOfCase runs;
    for (int r = 0; r < 2; ++r) {
        GroupsTogether run;
        for (int g = 0; g < s.arity; ++g) {
            std::vector<LaneStart> lanes = ComingBackLanes(s);
            lanes.push_back(pool.Leaving(s, 5 + 10 * g, 15 + 10 * g));
            if (r == 1) {
                lanes.push_back(pool.Lasting(s, 200));
            }
            std::swap(lanes.front(), lanes[(g + r) % lanes.size()]);
            run.push_back(s.Group(lanes, 200));
        }
        runs.push_back(run);
    }
    return runs;
}

// Counts across the ends of the stretches between stop checks, once and twice: groups of lanes
// that stay inside, lanes that come back and lanes that leave before, between and after the
// stretch ends, each group with its own limit, one exactly at a stretch end. RunsOfCase nothing for
// exp(z) where no orbit stays inside in the lane's precision.
RunsOfCase CrossingStretchEnds(const Setting& s, const LanePool& pool)
{
    const std::vector<LaneStart> lasting = LastingLanes(s);
    if (lasting.empty()) {
        return {};
    }
    std::vector<LaneStart> leaving = LaneLeavingAfter(s, kStretch + 1000);
    const std::vector<LaneStart> leavingLate = LaneLeavingAfter(s, 2 * kStretch + 1000);
    leaving.insert(leaving.end(), leavingLate.begin(), leavingLate.end());
    const std::vector<LaneStart> comingBack = ComingBackLanes(s);

    const std::vector<std::vector<uint64_t>> limitsOfRuns = {{kLongest, kStretch + 1, kStretch},
                                                             {2 * kStretch + 1, kLongest, 2 * kStretch},
                                                             {kStretch - 1, 20000, kLongest}};
    RunsOfCase runs;
    for (size_t r = 0; r < limitsOfRuns.size(); ++r) {
        GroupsTogether run;
        for (int g = 0; g < s.arity; ++g) {
            std::vector<LaneStart> lanes;
            if (s.runner.width == 1) {
                // One lane: one that stays, or one that leaves after a stretch end.
                const size_t pick = r + g;
                lanes.push_back(pick % 2 == 1 && !leaving.empty() ? leaving[pick / 2 % leaving.size()]
                                                                   : lasting[pick % lasting.size()]);
            } else {
                // A lane that stays first, so that narrow groups cross the stretch ends too.
                std::vector<LaneStart> others = comingBack;
                others.push_back(pool.Leaving(s, 1, 50));
                others.insert(others.end(), leaving.begin(), leaving.end());
                others.push_back(lasting[(r + g + 1) % lasting.size()]);
                std::rotate(others.begin(), others.begin() + (r + g) % others.size(), others.end());
                lanes.push_back(lasting[(r + g) % lasting.size()]);
                lanes.insert(lanes.end(), others.begin(), others.end());
            }
            run.push_back(s.Group(lanes, limitsOfRuns[r][g]));
        }
        runs.push_back(run);
    }
    // Every group leaves, after one stretch end or two.
    for (size_t first = 0; first < leaving.size(); ++first) {
        GroupsTogether run;
        for (int g = 0; g < s.arity; ++g) {
            std::vector<LaneStart> lanes = {leaving[(first + g) % leaving.size()], pool.Leaving(s, 1, 100),
                                            leaving[(first + g + 1) % leaving.size()]};
            run.push_back(s.Group(lanes, kLongest));
        }
        runs.push_back(run);
    }
    return runs;
}

const LoopCase kLoopCases[] = {
    {"Random", RandomRuns, kDefaultLambda, false},
    {"RandomComingBackLambda", RandomRuns, kComingBackLambda, true},
    {"LimitOfOne", LimitOfOne, kDefaultLambda, false},
    {"LeavingAtFirstTest", LeavingAtFirstTest, kDefaultLambda, false},
    {"FirstToLeaveAtEachPlace", FirstToLeaveAtEachPlace, kDefaultLambda, false},
    {"FirstToReachItsLimitAtEachPlace", FirstToReachItsLimitAtEachPlace, kDefaultLambda, false},
    {"LanesLeavingAtDifferentSteps", LanesLeavingAtDifferentSteps, kDefaultLambda, false},
    {"NaNAndInfinity", NaNAndInfinity, kDefaultLambda, false},
    {"InsideToTheLimit", InsideToTheLimit, kDefaultLambda, false},
    {"ComingBack", ComingBack, kComingBackLambda, false},
    {"CrossingStretchEnds", CrossingStretchEnds, kDefaultLambda, false},
    {"CrossingStretchEndsComingBack", CrossingStretchEnds, kComingBackLambda, true},
};

::testing::AssertionResult SameEnd(const LoopEnd& expected, const LoopEnd& actual, int width)
{
    if (expected.escaped != actual.escaped) {
        return ::testing::AssertionFailure() << (expected.escaped ? "escaped" : "reached its limit")
                                             << " in the plain loop, not in the kernel's";
    }
    for (int k = 0; k < width; ++k) {
        if (expected.counts[k] != actual.counts[k]) {
            return ::testing::AssertionFailure() << "lane " << k << ": count " << actual.counts[k] << ", plain loop "
                                                 << expected.counts[k];
        }
        if (Bits(expected.last[k]) != Bits(actual.last[k])) {
            return ::testing::AssertionFailure() << "lane " << k << ": last |z|^2 " << actual.last[k]
                                                 << ", plain loop " << expected.last[k];
        }
        // After a group's failed test its z is never read, and the loops may leave anything there.
        if (!expected.escaped &&
            (Bits(expected.zRe[k]) != Bits(actual.zRe[k]) || Bits(expected.zIm[k]) != Bits(actual.zIm[k]))) {
            return ::testing::AssertionFailure() << "lane " << k << ": z " << actual.zRe[k] << " + " << actual.zIm[k]
                                                 << "i, plain loop " << expected.zRe[k] << " + " << expected.zIm[k]
                                                 << "i";
        }
    }
    return ::testing::AssertionSuccess();
}

class LoopAgreementTest : public ::testing::TestWithParam<std::tuple<LoopRunner, int>> {
protected:
    void SetUp() override
    {
        if (std::get<0>(GetParam()).needsAvx && !ProcessorHasAvx()) {
            GTEST_SKIP() << "no AVX on this processor";
        }
    }
};

// Every case run at every arity the kernel has for the formula: each group's end through the
// kernel's loops against its end in the plain loop.
TEST_P(LoopAgreementTest, GroupsRunTogetherEndAsInThePlainLoop)
{
    const LoopRunner& runner = std::get<0>(GetParam());
    const int formula = std::get<1>(GetParam());
    const int most = runner.mostAtOnce(formula);
    ASSERT_GE(most, 1);
    ASSERT_LE(most, 3);
    std::map<std::pair<double, double>, LanePool> pools;
    for (int arity = 1; arity <= most; ++arity) {
        for (const LoopCase& c : kLoopCases) {
            if (c.lambdaMapOnly && formula != Formula::Lambda) {
                continue;
            }
            const LambdaScope lambda(c.lambda);
            const Setting s(runner, formula, arity, c.lambda, 1000 * arity + (&c - kLoopCases));
            const auto key = std::make_pair(c.lambda.re, c.lambda.im);
            if (pools.find(key) == pools.end()) {
                pools.emplace(key, LanePool(Setting(runner, formula, 1, c.lambda, 7)));
            }
            const RunsOfCase runs = c.runs(s, pools.at(key));
            if (runs.empty()) {
                std::cout << "[ note     ] " << runner.lane << " " << kFormulaNames[formula] << ": no case "
                          << c.name << " in this precision\n";
            }
            for (size_t r = 0; r < runs.size(); ++r) {
                const GroupsTogether& run = runs[r];
                ASSERT_EQ(run.size(), size_t(arity));
                std::vector<LoopEnd> together(arity);
                runner.runTogether(formula, run.data(), arity, together.data());
                for (int g = 0; g < arity; ++g) {
                    LoopEnd alone;
                    runner.runPlain(formula, run[g], alone);
                    EXPECT_TRUE(SameEnd(alone, together[g], runner.width))
                        << "lane " << runner.lane << ", formula " << kFormulaNames[formula] << ", arity " << arity
                        << ", case " << c.name << ", run " << r << ", group " << g;
                }
            }
        }
    }
}

std::string RunnerName(const ::testing::TestParamInfo<std::tuple<LoopRunner, int>>& info)
{
    return std::string(std::get<0>(info.param).lane) + "_" + kFormulaNames[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopAgreementTest,
                         ::testing::Combine(::testing::ValuesIn(LoopRunnersOfThisBuild()),
                                            ::testing::Range(1, Formula::Count + 1)),
                         RunnerName);

} // namespace
