#pragma once

#include <cstdint>
#include <emmintrin.h>

#include "render/EscapeGroup.h"
#include "render/FormulaPolicies.h"
#include "render/KernelNamespace.h"
#include "render/LoopConstants.h"

// The loops of z^2 + c, z^3 + c and z^4 + c for two groups side by side, written out for the
// 128-bit lanes (SSE2 only, 64-bit code). A group's z, last value, previous mask and counts take
// five registers, two groups ten: the compiler's own allocation of the pair, with the
// two-operand instructions of SSE, copies values about and spills a group's counts or last value
// at every step, where this loop keeps them all in registers and reads the points and constants
// from memory.
//
// Each line does what a lane operation of Stepping::Test and of the formula's Iterate
// (FormulaPolicies.h) does; operands of a sum or product may come in either order, which rounds
// alike, and a product by two is the sum of the value with itself, which rounds alike too. The
// last value is selected by the previous mask as last ^ ((last ^ |z|^2) & previous), which keeps
// the mask and gives what the lane's Select gives.
//
// S is the instruction suffix ("ps" or "pd"), SUB the integer subtraction of the counts ("psubd"
// or "psubq"). X, Y, LAST, PREVIOUS, COUNTS name a group's operands and CRE, CIM its point's; EXIT
// is the label taken when its test fails.

// The test: x^2 left in xmm12 and y^2 in xmm13 for the step, |z|^2 through xmm14 and xmm15. The
// mask goes through `which`, which the loop sets only on its way out.
#define ZORB_SSE_TEST(S, SUB, X, Y, LAST, PREVIOUS, COUNTS, EXIT)                                   \
    "mova" S " %[" X "], %%xmm12\n\t"                                                               \
    "mul" S " %[" X "], %%xmm12\n\t"                                                                \
    "mova" S " %[" Y "], %%xmm13\n\t"                                                               \
    "mul" S " %[" Y "], %%xmm13\n\t"                                                                \
    "mova" S " %%xmm12, %%xmm14\n\t"                                                                \
    "add" S " %%xmm13, %%xmm14\n\t"                                                                 \
    "mova" S " %%xmm14, %%xmm15\n\t"                                                                \
    "xor" S " %[" LAST "], %%xmm15\n\t"                                                             \
    "and" S " %[" PREVIOUS "], %%xmm15\n\t"                                                         \
    "xor" S " %%xmm15, %[" LAST "]\n\t"                                                             \
    "cmplt" S " %[bound], %%xmm14\n\t"                                                              \
    SUB " %%xmm14, %[" COUNTS "]\n\t"                                                               \
    "movmsk" S " %%xmm14, %k[which]\n\t"                                                            \
    "test %k[which], %k[which]\n\t"                                                                 \
    "jz " EXIT "\n\t"                                                                               \
    "mova" S " %%xmm14, %[" PREVIOUS "]\n\t"

// DEST = VALUE + POINT. The point is moved into DEST first, off the step's chain, rather than
// added from memory.
#define ZORB_SSE_PLUS_POINT(S, VALUE, POINT, DEST)                                                  \
    "mova" S " " POINT ", %[" DEST "]\n\t"                                                          \
    "add" S " " VALUE ", %[" DEST "]\n\t"

// (x^2 - y^2) + cRe and ((2x) y) + cIm.
#define ZORB_SSE_SQUARE_STEP(S, SUB, X, Y, LAST, PREVIOUS, COUNTS, CRE, CIM, EXIT)                  \
    ZORB_SSE_TEST(S, SUB, X, Y, LAST, PREVIOUS, COUNTS, EXIT)                                       \
    "mova" S " %[" X "], %%xmm15\n\t"                                                               \
    "add" S " %[" X "], %%xmm15\n\t"                                                                \
    "mul" S " %[" Y "], %%xmm15\n\t"                                                                \
    "sub" S " %%xmm13, %%xmm12\n\t"                                                                 \
    ZORB_SSE_PLUS_POINT(S, "%%xmm15", CIM, Y)                                                       \
    ZORB_SSE_PLUS_POINT(S, "%%xmm12", CRE, X)

// ((x^2 - y^2) x - (2x) y^2) + cRe and ((2 x^2 + (x^2 - y^2)) y) + cIm.
#define ZORB_SSE_CUBE_STEP(S, SUB, X, Y, LAST, PREVIOUS, COUNTS, CRE, CIM, EXIT)                    \
    ZORB_SSE_TEST(S, SUB, X, Y, LAST, PREVIOUS, COUNTS, EXIT)                                       \
    "mova" S " %%xmm12, %%xmm14\n\t"                                                                \
    "sub" S " %%xmm13, %%xmm14\n\t"                                                                 \
    "mova" S " %[" X "], %%xmm15\n\t"                                                               \
    "add" S " %[" X "], %%xmm15\n\t"                                                                \
    "mul" S " %%xmm13, %%xmm15\n\t"                                                                 \
    "add" S " %%xmm12, %%xmm12\n\t"                                                                 \
    "add" S " %%xmm14, %%xmm12\n\t"                                                                 \
    "mul" S " %[" X "], %%xmm14\n\t"                                                                \
    "sub" S " %%xmm15, %%xmm14\n\t"                                                                 \
    "mul" S " %[" Y "], %%xmm12\n\t"                                                                \
    ZORB_SSE_PLUS_POINT(S, "%%xmm12", CIM, Y)                                                       \
    ZORB_SSE_PLUS_POINT(S, "%%xmm14", CRE, X)

// ((y^4 + x^4) - (6 x^2) y^2) + cRe and (((4x) y) (x^2 - y^2)) + cIm.
#define ZORB_SSE_FOURTH_STEP(S, SUB, X, Y, LAST, PREVIOUS, COUNTS, CRE, CIM, EXIT)                  \
    ZORB_SSE_TEST(S, SUB, X, Y, LAST, PREVIOUS, COUNTS, EXIT)                                       \
    "mova" S " %%xmm13, %%xmm14\n\t"                                                                \
    "mul" S " %%xmm13, %%xmm14\n\t"                                                                 \
    "mova" S " %%xmm12, %%xmm15\n\t"                                                                \
    "mul" S " %%xmm12, %%xmm15\n\t"                                                                 \
    "add" S " %%xmm15, %%xmm14\n\t"                                                                 \
    "mova" S " %[six], %%xmm15\n\t"                                                                 \
    "mul" S " %%xmm12, %%xmm15\n\t"                                                                 \
    "mul" S " %%xmm13, %%xmm15\n\t"                                                                 \
    "sub" S " %%xmm15, %%xmm14\n\t"                                                                 \
    "sub" S " %%xmm13, %%xmm12\n\t"                                                                 \
    "mova" S " %[four], %%xmm15\n\t"                                                                \
    "mul" S " %[" X "], %%xmm15\n\t"                                                                \
    "mul" S " %[" Y "], %%xmm15\n\t"                                                                \
    "mul" S " %%xmm15, %%xmm12\n\t"                                                                 \
    ZORB_SSE_PLUS_POINT(S, "%%xmm12", CIM, Y)                                                       \
    ZORB_SSE_PLUS_POINT(S, "%%xmm14", CRE, X)

// Runs the two groups' steps until one test fails or `end` steps are made: `which` becomes the
// group whose test failed (0, 1), or 2 at `end`, and `made` the steps both made.
#define ZORB_SSE_PAIR_LOOP(S, SUB, STEP)                                                            \
    __asm__("xor %k[made], %k[made]\n\t"                                                            \
            ".p2align 4\n"                                                                          \
            "1:\n\t"                                                                                \
            STEP(S, SUB, "xa", "ya", "lasta", "previousa", "countsa", "%[crea]", "%[cima]", "2f")   \
            STEP(S, SUB, "xb", "yb", "lastb", "previousb", "countsb", "%[creb]", "%[cimb]", "3f")   \
            "add $1, %[made]\n\t"                                                                   \
            "cmp %[end], %[made]\n\t"                                                               \
            "jne 1b\n\t"                                                                            \
            "mov $2, %k[which]\n\t"                                                                 \
            "jmp 4f\n"                                                                              \
            "2:\n\t"                                                                                \
            "mov $0, %k[which]\n\t"                                                                 \
            "jmp 4f\n"                                                                              \
            "3:\n\t"                                                                                \
            "mov $1, %k[which]\n"                                                                   \
            "4:"                                                                                    \
            : [xa] "+x"(a.x), [ya] "+x"(a.y), [lasta] "+x"(a.last), [previousa] "+x"(a.previous),  \
              [countsa] "+x"(a.counts), [xb] "+x"(b.x), [yb] "+x"(b.y), [lastb] "+x"(b.last),       \
              [previousb] "+x"(b.previous), [countsb] "+x"(b.counts), [made] "=&r"(made),          \
              [which] "=&r"(which)                                                                  \
            : [crea] "m"(groups[0].cRe), [cima] "m"(groups[0].cIm), [creb] "m"(groups[1].cRe),      \
              [cimb] "m"(groups[1].cIm), [bound] "m"(kConstants.bound), [four] "m"(kConstants.four), \
              [six] "m"(kConstants.six), [end] "r"(end)                                             \
            : "xmm12", "xmm13", "xmm14", "xmm15", "cc")

namespace ZORB_KERNEL_NAMESPACE {

// A group's registers for the loop, copied out of its record and given back after the run.
template <class Lane>
struct PairLoopGroup {
    using Native = decltype(Lane().Native());
    Native x;
    Native y;
    Native last;
    Native previous;
    __m128i counts;

    ZORB_KERNEL_INLINE explicit PairLoopGroup(const EscapeGroup<Lane>& group)
        : x(group.zRe.Native()), y(group.zIm.Native()), last(group.last.Native()),
          previous(group.tally.previous.Native()), counts(group.tally.counts.value)
    {
    }
    ZORB_KERNEL_INLINE void GiveBack(EscapeGroup<Lane>& group, uint64_t steps, bool inside) const
    {
        group.zRe = Lane::FromNative(x);
        group.zIm = Lane::FromNative(y);
        group.last = Lane::FromNative(last);
        group.tally.previous = Lane::FromNative(previous);
        group.tally.counts.value = counts;
        group.steps = static_cast<typename Lane::Count>(group.steps + steps);
        group.escaped = !inside;
    }
};

template <int kPower, class Lane>
ZORB_KERNEL_INLINE void RunTwoPowers(EscapeGroup<Lane>* groups)
{
    using Element = typename Lane::Element;
    static_assert(kPower >= 2 && kPower <= 4, "z^2, z^3 and z^4 + c");
    constexpr const LoopConstants<Element, 16>& kConstants = kLoopConstants<Element, 16>;
    PairLoopGroup<Lane> a(groups[0]);
    PairLoopGroup<Lane> b(groups[1]);
    const uint64_t end = StepsLeftInAll(groups, 2);
    uint64_t made;
    int which;
    if constexpr (sizeof(Element) == 4 && kPower == 2) {
        ZORB_SSE_PAIR_LOOP("ps", "psubd", ZORB_SSE_SQUARE_STEP);
    } else if constexpr (sizeof(Element) == 4 && kPower == 3) {
        ZORB_SSE_PAIR_LOOP("ps", "psubd", ZORB_SSE_CUBE_STEP);
    } else if constexpr (sizeof(Element) == 4) {
        ZORB_SSE_PAIR_LOOP("ps", "psubd", ZORB_SSE_FOURTH_STEP);
    } else if constexpr (kPower == 2) {
        ZORB_SSE_PAIR_LOOP("pd", "psubq", ZORB_SSE_SQUARE_STEP);
    } else if constexpr (kPower == 3) {
        ZORB_SSE_PAIR_LOOP("pd", "psubq", ZORB_SSE_CUBE_STEP);
    } else {
        ZORB_SSE_PAIR_LOOP("pd", "psubq", ZORB_SSE_FOURTH_STEP);
    }
    // When the second group's test failed the first had made its step; when the first's failed
    // the second was not tested at that step and goes on from there.
    a.GiveBack(groups[0], made + (which == 1 ? 1 : 0), which != 0);
    b.GiveBack(groups[1], made, which != 1);
}

// The pair of the powers through the loop above, in place of the compiler's (EscapeGroup.h).
template <class Lane>
ZORB_KERNEL_INLINE void RunTwo(const Power2Formula<Lane>&, EscapeGroup<Lane>* groups)
{
    RunTwoPowers<2>(groups);
}

template <class Lane>
ZORB_KERNEL_INLINE void RunTwo(const Power3Formula<Lane>&, EscapeGroup<Lane>* groups)
{
    RunTwoPowers<3>(groups);
}

template <class Lane>
ZORB_KERNEL_INLINE void RunTwo(const Power4Formula<Lane>&, EscapeGroup<Lane>* groups)
{
    RunTwoPowers<4>(groups);
}

} // namespace ZORB_KERNEL_NAMESPACE
