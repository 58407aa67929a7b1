#pragma once

#include <cstdint>

#include "render/KernelNamespace.h"
#include "render/LoopAsm.h"

// The loops of z^2 + c, z^3 + c and z^4 + c for two groups and for one, and the lambda map's for
// one, written out for the 128-bit lanes, SSE2 only: the escape test of EscapeGroup.h
// (SizeSquared, EscapeCount::Test) and the steps of Power2Formula, Power3Formula, Power4Formula
// and LambdaFormula (FormulaPolicies.h), which stay the reference. The compiler's loops are the
// same operations, but how it allots registers and orders them moves from build to build, and
// with it the loops' speed (by up to 1.7x in the model, on either processor family); some of its
// copies kept a group's counts on the stack. Each line does what a lane operation of one group's
// Test and Iterate does; operands of a sum or product may come in either order, which rounds
// alike, and a product by two is the sum of the value with itself, which rounds alike too.
//
// A group's orbit, last value, previous mask and counts take five registers; the pair loop's test
// and step take xmm12 to xmm15, the lone loop's, which has registers to spare, xmm10 to xmm15
// (the lambda map's xmm6 and xmm7 too). The loops read their constants from memory (SSE2 needs
// them 16-byte aligned, as the lane types are), which spares setting them up for every run. The
// pair loop reads its points from memory too: it takes them by value, so that it reads copies on
// the stack and the groups themselves can stay in registers around it. The lone loop holds its
// point in registers. 64-bit code only: 32-bit code has eight registers.
//
// S is the instruction suffix ("ps" or "pd"), SUB the integer subtraction of the counts ("psubd"
// or "psubq"). X, Y, LAST, PREVIOUS, COUNTS name the group's operands and CRE, CIM its point's;
// EXIT is the label taken when its test fails. Every loop names the escape bound and the z^4
// step's factors [bound], [four] and [six].

namespace ZORB_KERNEL_NAMESPACE {

// The escape bound and the z^4 step's factors, as the loops read them.
template <class E, int kWidth>
struct PowerLoopConstants {
    alignas(16) E bound[kWidth];
    alignas(16) E four[kWidth];
    alignas(16) E six[kWidth];
};

template <class E, int kWidth>
constexpr PowerLoopConstants<E, kWidth> MakePowerLoopConstants()
{
    PowerLoopConstants<E, kWidth> constants{};
    for (int k = 0; k < kWidth; ++k) {
        constants.bound[k] = E(4);
        constants.four[k] = E(4);
        constants.six[k] = E(6);
    }
    return constants;
}

} // namespace ZORB_KERNEL_NAMESPACE

// The escape test on |z|^2 in the register SIZE, through the register SPARE: |z|^2 into the last
// value where the previous test was inside (a select written as last ^ ((last ^ |z|^2) & previous),
// which keeps the previous mask), the lanes inside counted and made the previous mask. The mask
// goes through `which`, which the loop sets only on its way out.
#define ZORB_SSE_SIZE_TEST(S, SUB, SIZE, SPARE, LAST, PREVIOUS, COUNTS, EXIT)                       \
    "mova" S " " SIZE ", " SPARE "\n\t"                                                             \
    "xor" S " %[" LAST "], " SPARE "\n\t"                                                           \
    "and" S " %[" PREVIOUS "], " SPARE "\n\t"                                                       \
    "xor" S " " SPARE ", %[" LAST "]\n\t"                                                           \
    "cmplt" S " %[bound], " SIZE "\n\t"                                                             \
    SUB " " SIZE ", %[" COUNTS "]\n\t"                                                              \
    "movmsk" S " " SIZE ", %k[which]\n\t"                                                           \
    "test %k[which], %k[which]\n\t"                                                                 \
    "jz " EXIT "\n\t"                                                                               \
    "mova" S " " SIZE ", %[" PREVIOUS "]\n\t"

// The pair loop's test: x^2 into xmm12 and y^2 into xmm13, which it leaves there for the step,
// and |z|^2 through xmm14 and xmm15.
#define ZORB_SSE_TEST(S, SUB, X, Y, LAST, PREVIOUS, COUNTS, EXIT)                                   \
    "mova" S " %[" X "], %%xmm12\n\t"                                                               \
    "mul" S " %[" X "], %%xmm12\n\t"                                                                \
    "mova" S " %[" Y "], %%xmm13\n\t"                                                               \
    "mul" S " %[" Y "], %%xmm13\n\t"                                                                \
    "mova" S " %%xmm12, %%xmm14\n\t"                                                                \
    "add" S " %%xmm13, %%xmm14\n\t"                                                                 \
    ZORB_SSE_SIZE_TEST(S, SUB, "%%xmm14", "%%xmm15", LAST, PREVIOUS, COUNTS, EXIT)

// DEST = VALUE + POINT (cRe or cIm). The point is moved into DEST first, off the step's chain,
// rather than added from memory: so the pair loops model up to twice as fast on some processors
// (llvm-mca puts the load on the chain there).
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

// Runs two groups' steps until one test fails or `end` steps are made. `which` becomes the group
// whose test failed (0, 1) or ZORB_LOOP_END_REACHED at `end`; `made` the number of steps both
// made (the first has made one more when the second failed; the second was not tested at the
// step where the first failed).
#define ZORB_PAIR_LOOP(S, SUB, STEP)                                                                \
    __asm__(ZORB_LOOP_HEAD("")                                                                      \
            STEP(S, SUB, "xa", "ya", "lasta", "previousa", "countsa", "%[crea]", "%[cima]", "2f")   \
            STEP(S, SUB, "xb", "yb", "lastb", "previousb", "countsb", "%[creb]", "%[cimb]", "3f")   \
            ZORB_LOOP_END_TWO                                                                       \
            : [xa] "+x"(xa.value_), [ya] "+x"(ya.value_), [lasta] "+x"(lasta.value_),               \
              [previousa] "+x"(previousa.value_), [countsa] "+x"(countsa.value), [xb] "+x"(xb.value_), \
              [yb] "+x"(yb.value_), [lastb] "+x"(lastb.value_), [previousb] "+x"(previousb.value_), \
              [countsb] "+x"(countsb.value), [made] "=&r"(made), [which] "=&r"(which)               \
            : [crea] "m"(cRea.value_), [cima] "m"(cIma.value_), [creb] "m"(cReb.value_),            \
              [cimb] "m"(cImb.value_), [bound] "m"(kPowerLoopConstants.bound),                      \
              [four] "m"(kPowerLoopConstants.four), [six] "m"(kPowerLoopConstants.six), [end] "r"(end) \
            : "xmm12", "xmm13", "xmm14", "xmm15", "cc")

// A lone group's operands that its loop changes: its orbit, last value, previous mask and
// counts, and the loop's step count and answer.
#define ZORB_SSE_LONE_STATE                                                                         \
    [x] "+x"(x.value_), [y] "+x"(y.value_), [last] "+x"(last.value_),                               \
        [previous] "+x"(previous.value_), [counts] "+x"(counts.value), [made] "=&r"(made),          \
        [which] "=&r"(which)

// A lone group's steps of z^2 + c, z^3 + c and z^4 + c, as Iterate makes them, with |z|^2 left in
// xmm14 for the test. The lone loop has registers to spare, so its steps differ from the pair's:
// the squares are taken in x and y themselves and the sums made there, with no copy on a chain
// (a cycle each on some processors), and the whole step comes before the test (a group whose
// test fails is finished, and its z is not looked at again). Their order is the one that models
// fastest on both processor families of some hundreds tried (llvm-mca): as fast as the pair's
// step run alone or faster on every model, by up to 1.15x.

// (x^2 - y^2) + cRe and (2x) y + cIm.
#define ZORB_SSE_LONE_SQUARE_STEP(S)                                                                \
    "mova" S " %[x], %%xmm15\n\t"                                                                   \
    "add" S " %[x], %%xmm15\n\t"                                                                    \
    "mul" S " %[y], %%xmm15\n\t"                                                                    \
    "mul" S " %[x], %[x]\n\t"                                                                       \
    "mul" S " %[y], %[y]\n\t"                                                                       \
    "mova" S " %[x], %%xmm14\n\t"                                                                   \
    "add" S " %[y], %%xmm14\n\t"                                                                    \
    "sub" S " %[y], %[x]\n\t"                                                                       \
    "add" S " %[cre], %[x]\n\t"                                                                     \
    "mova" S " %[cim], %[y]\n\t"                                                                    \
    "add" S " %%xmm15, %[y]\n\t"

// ((x^2 - y^2) x - (2x) y^2) + cRe and ((2 x^2 + (x^2 - y^2)) y) + cIm.
#define ZORB_SSE_LONE_CUBE_STEP(S)                                                                  \
    "mova" S " %[y], %%xmm11\n\t"                                                                   \
    "mul" S " %[y], %[y]\n\t"                                                                       \
    "mova" S " %[x], %%xmm10\n\t"                                                                   \
    "mova" S " %[x], %%xmm15\n\t"                                                                   \
    "add" S " %[x], %%xmm15\n\t"                                                                    \
    "mul" S " %[x], %[x]\n\t"                                                                       \
    "mova" S " %[x], %%xmm14\n\t"                                                                   \
    "mul" S " %[y], %%xmm15\n\t"                                                                    \
    "mova" S " %[x], %%xmm12\n\t"                                                                   \
    "add" S " %%xmm12, %%xmm12\n\t"                                                                 \
    "sub" S " %[y], %[x]\n\t"                                                                       \
    "add" S " %[y], %%xmm14\n\t"                                                                    \
    "mova" S " %[cim], %[y]\n\t"                                                                    \
    "add" S " %[x], %%xmm12\n\t"                                                                    \
    "mul" S " %%xmm10, %[x]\n\t"                                                                    \
    "sub" S " %%xmm15, %[x]\n\t"                                                                    \
    "add" S " %[cre], %[x]\n\t"                                                                     \
    "mul" S " %%xmm12, %%xmm11\n\t"                                                                 \
    "add" S " %%xmm11, %[y]\n\t"

// ((y^4 + x^4) - (6 x^2) y^2) + cRe and (((4x) y) (x^2 - y^2)) + cIm.
#define ZORB_SSE_LONE_FOURTH_STEP(S)                                                                \
    "mova" S " %[six], %%xmm11\n\t"                                                                 \
    "mova" S " %[four], %%xmm15\n\t"                                                                \
    "mul" S " %[x], %%xmm15\n\t"                                                                    \
    "mul" S " %[x], %[x]\n\t"                                                                       \
    "mova" S " %[x], %%xmm12\n\t"                                                                   \
    "mul" S " %[x], %%xmm12\n\t"                                                                    \
    "mul" S " %[x], %%xmm11\n\t"                                                                    \
    "mul" S " %[y], %%xmm15\n\t"                                                                    \
    "mova" S " %[x], %%xmm14\n\t"                                                                   \
    "mul" S " %[y], %[y]\n\t"                                                                       \
    "mova" S " %[y], %%xmm13\n\t"                                                                   \
    "mul" S " %[y], %%xmm11\n\t"                                                                    \
    "mul" S " %[y], %%xmm13\n\t"                                                                    \
    "add" S " %[y], %%xmm14\n\t"                                                                    \
    "sub" S " %[y], %[x]\n\t"                                                                       \
    "add" S " %%xmm12, %%xmm13\n\t"                                                                 \
    "sub" S " %%xmm11, %%xmm13\n\t"                                                                 \
    "mova" S " %[cim], %[y]\n\t"                                                                    \
    "mul" S " %%xmm15, %[x]\n\t"                                                                    \
    "add" S " %[x], %[y]\n\t"                                                                       \
    "mova" S " %[cre], %[x]\n\t"                                                                    \
    "add" S " %%xmm13, %[x]\n\t"

// Runs one group's steps as the pair loop runs two; `which` is 0 or ZORB_LOOP_END_REACHED.
#define ZORB_LONE_LOOP(S, SUB, STEP)                                                                \
    __asm__(ZORB_LOOP_HEAD("")                                                                      \
            STEP(S)                                                                                 \
            ZORB_SSE_SIZE_TEST(S, SUB, "%%xmm14", "%%xmm13", "last", "previous", "counts", "2f")    \
            ZORB_LOOP_END_ONE                                                                       \
            : ZORB_SSE_LONE_STATE                                                                   \
            : [cre] "x"(cRe.value_), [cim] "x"(cIm.value_), [bound] "m"(kPowerLoopConstants.bound), \
              [four] "m"(kPowerLoopConstants.four), [six] "m"(kPowerLoopConstants.six), [end] "r"(end) \
            : "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "cc")

// One group's steps of the lambda map, z <- lambda (z - z^2), lambda = a + d i, as the lone loop
// runs the powers': ((((x a - y d) - x^2 a) + g d) + y^2 a) + g d and
// ((((x d + y a) - g a) - x^2 d) - g a) + y^2 d, with g = x y (LambdaFormula), summed in x and y
// themselves. Its step needs eight registers of its own, xmm6, xmm7 and xmm10 to xmm15. The
// step's chains are long, one sum after another, and on processors that run the step on two
// ports the products that start them are in one another's way; so the whole step comes before
// the test, as the powers' does, |z|^2 is taken from the squares before they are used up, and
// the products are issued in the order the chains need them. Other orders model slower
// (llvm-mca): the compiler's by up to 1.4x on one processor family, sums kept in copies of x and
// y (a move on each chain) by 1.06x on the other.
#define ZORB_LAMBDA_LONE_LOOP(S, SUB)                                                               \
    __asm__(ZORB_LOOP_HEAD("")                                                                      \
            "mova" S " %[x], %%xmm12\n\t"                                                           \
            "mova" S " %[y], %%xmm10\n\t"                                                           \
            "mul" S " %[x], %%xmm12\n\t"                                                            \
            "mul" S " %[d], %%xmm10\n\t"                                                            \
            "mova" S " %[y], %%xmm14\n\t"                                                           \
            "mova" S " %[x], %%xmm15\n\t"                                                           \
            "mul" S " %[x], %%xmm14\n\t"                                                            \
            "mova" S " %%xmm12, %%xmm11\n\t"                                                        \
            "mul" S " %[d], %%xmm15\n\t"                                                            \
            "mova" S " %%xmm14, %%xmm6\n\t"                                                         \
            "mul" S " %[d], %%xmm6\n\t"                                                             \
            "mova" S " %[y], %%xmm13\n\t"                                                           \
            "mul" S " %[a], %%xmm14\n\t"                                                            \
            "mul" S " %[a], %[x]\n\t"                                                               \
            "sub" S " %%xmm10, %[x]\n\t"                                                            \
            "mova" S " %[a], %%xmm7\n\t"                                                            \
            "mul" S " %[y], %%xmm13\n\t"                                                            \
            "mul" S " %%xmm12, %%xmm7\n\t"                                                          \
            "mul" S " %[a], %[y]\n\t"                                                               \
            "mova" S " %[a], %%xmm10\n\t"                                                           \
            "add" S " %%xmm15, %[y]\n\t"                                                            \
            "mul" S " %[d], %%xmm12\n\t"                                                            \
            "add" S " %%xmm13, %%xmm11\n\t"                                                         \
            "sub" S " %%xmm14, %[y]\n\t"                                                            \
            "sub" S " %%xmm12, %[y]\n\t"                                                            \
            "sub" S " %%xmm14, %[y]\n\t"                                                            \
            "sub" S " %%xmm7, %[x]\n\t"                                                             \
            "add" S " %%xmm6, %[x]\n\t"                                                             \
            "mul" S " %%xmm13, %%xmm10\n\t"                                                         \
            "add" S " %%xmm10, %[x]\n\t"                                                            \
            "mul" S " %[d], %%xmm13\n\t"                                                            \
            "add" S " %%xmm6, %[x]\n\t"                                                             \
            "add" S " %%xmm13, %[y]\n\t"                                                            \
            ZORB_SSE_SIZE_TEST(S, SUB, "%%xmm11", "%%xmm10", "last", "previous", "counts", "2f")    \
            ZORB_LOOP_END_ONE                                                                       \
            : ZORB_SSE_LONE_STATE                                                                   \
            : [a] "x"(a.value_), [d] "x"(d.value_), [bound] "m"(kPowerLoopConstants.bound),         \
              [end] "r"(end)                                                                        \
            : "xmm6", "xmm7", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "cc")

// The body of a loop member: LOOP with the step of z^kPower + c, SQUARE, CUBE or FOURTH.
#define ZORB_SSE_LOOP_RUN(LOOP, S, SUB, SQUARE, CUBE, FOURTH)                                       \
    ZORB_LOOP_RUN_POWER(LOOP(S, SUB, SQUARE), LOOP(S, SUB, CUBE), LOOP(S, SUB, FOURTH))

// The lane's members: the loops of z^kPower + c (2, 3 or 4) for two groups and for one, the
// lambda map's for one, and the constants they read. E is the element type, SUB as above.
#define ZORB_SSE_POWER_LOOPS(S, SUB, LANE, E)                                                       \
    static constexpr PowerLoopConstants<E, kWidth> kPowerLoopConstants =                            \
        MakePowerLoopConstants<E, kWidth>();                                                        \
    template <int kPower>                                                                           \
    __attribute__((always_inline)) static int PowerLoopPair(                                        \
        LANE& xa, LANE& ya, LANE& lasta, LANE& previousa, Counter& countsa, LANE& xb, LANE& yb,     \
        LANE& lastb, LANE& previousb, Counter& countsb, LANE cRea, LANE cIma, LANE cReb, LANE cImb, \
        uint64_t end, uint64_t& steps)                                                              \
    {                                                                                               \
        ZORB_SSE_LOOP_RUN(ZORB_PAIR_LOOP, S, SUB, ZORB_SSE_SQUARE_STEP, ZORB_SSE_CUBE_STEP,         \
                          ZORB_SSE_FOURTH_STEP);                                                    \
    }                                                                                               \
    template <int kPower>                                                                           \
    __attribute__((always_inline)) static int PowerLoopLone(LANE& x, LANE& y, LANE& last,           \
                                                            LANE& previous, Counter& counts,        \
                                                            LANE cRe, LANE cIm, uint64_t end,       \
                                                            uint64_t& steps)                        \
    {                                                                                               \
        ZORB_SSE_LOOP_RUN(ZORB_LONE_LOOP, S, SUB, ZORB_SSE_LONE_SQUARE_STEP,                        \
                          ZORB_SSE_LONE_CUBE_STEP, ZORB_SSE_LONE_FOURTH_STEP);                      \
    }                                                                                               \
    __attribute__((always_inline)) static int LambdaLoopLone(LANE& x, LANE& y, LANE& last,          \
                                                             LANE& previous, Counter& counts,       \
                                                             LANE a, LANE d, uint64_t end,          \
                                                             uint64_t& steps)                       \
    {                                                                                               \
        int which;                                                                                  \
        uint64_t made;                                                                              \
        ZORB_LAMBDA_LONE_LOOP(S, SUB);                                                              \
        steps = made;                                                                               \
        return which;                                                                               \
    }
