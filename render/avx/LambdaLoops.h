#pragma once

#include <cstdint>

#include "render/LoopAsm.h"
#include "render/avx/PowerLoops.h"

// The lambda map's loops for two groups and for one, written out for the 256-bit lanes: the escape
// test of the powers' loops and the step of LambdaFormula (FormulaPolicies.h), which stays the
// reference. The compiler's pair loop spills each group's last value and tally and reloads them at
// every step, a store and a load on their chains, and its lone loop models half again as slow as
// the written-out one on some processors (znver3, znver4); written out, both groups' orbits, last
// values and tallies stay in registers (eight), lambda's parts in two more, and the step takes the
// other six, ymm10 to ymm15. Lambda = a + d i; with g = x y the step is
//     ((((x a - y d) - x^2 a) + g d) + y^2 a) + g d and ((((x d + y a) - g a) - x^2 d) - g a) + y^2 d.
// g d and g a are each made once and added twice, which rounds as making them twice.
//
// The step's chains are long, one sum after another, so they start before the test: a group
// whose test fails is finished, and its z is not looked at again (its x register serves the test
// as a spare). After the test the real part is finished before the imaginary part: in this order
// both loops model as fast as any order tried, or faster, on every processor that
// scripts/model-loops.sh prints. Each line does what a lane operation of the formula does (a op b
// is "vop b, a"); sums and products may take their operands in either order, which rounds alike.
//
// S is the instruction suffix ("ps" or "pd"); X, Y, LAST, TALLY name the group's operands and
// EXIT is the label taken when its test fails.
#define ZORB_LAMBDA_STEP(S, X, Y, LAST, TALLY, EXIT)                                                 \
    "vmul" S " %[d], %[" Y "], %%ymm10\n\t"                                                          \
    "vmul" S " %[" Y "], %[" Y "], %%ymm13\n\t"                                                      \
    "vmul" S " %[" X "], %[" Y "], %%ymm14\n\t"                                                      \
    "vmul" S " %[" X "], %[" X "], %%ymm12\n\t"                                                      \
    "vmul" S " %[a], %[" Y "], %[" Y "]\n\t"                                                         \
    "vmul" S " %[a], %[" X "], %%ymm15\n\t"                                                          \
    "vmul" S " %[d], %[" X "], %[" X "]\n\t"                                                         \
    "vsub" S " %%ymm10, %%ymm15, %%ymm15\n\t"                                                        \
    "vadd" S " %[" X "], %[" Y "], %[" Y "]\n\t"                                                     \
    ZORB_LOOP_ESCAPE_TEST(S, "%%ymm11", "%[" X "]", LAST, TALLY, EXIT)                               \
    "vmul" S " %[a], %%ymm12, %%ymm10\n\t"                                                           \
    "vmul" S " %[d], %%ymm14, %%ymm11\n\t"                                                           \
    "vmul" S " %[a], %%ymm14, %%ymm14\n\t"                                                           \
    "vmul" S " %[d], %%ymm12, %%ymm12\n\t"                                                           \
    "vsub" S " %%ymm10, %%ymm15, %%ymm15\n\t"                                                        \
    "vadd" S " %%ymm11, %%ymm15, %%ymm15\n\t"                                                        \
    "vmul" S " %[a], %%ymm13, %[" X "]\n\t"                                                          \
    "vmul" S " %[d], %%ymm13, %%ymm13\n\t"                                                           \
    "vsub" S " %%ymm14, %[" Y "], %[" Y "]\n\t"                                                      \
    "vadd" S " %[" X "], %%ymm15, %%ymm15\n\t"                                                       \
    "vadd" S " %%ymm11, %%ymm15, %[" X "]\n\t"                                                       \
    "vsub" S " %%ymm12, %[" Y "], %[" Y "]\n\t"                                                      \
    "vsub" S " %%ymm14, %[" Y "], %[" Y "]\n\t"                                                      \
    "vadd" S " %%ymm13, %[" Y "], %[" Y "]\n\t"

#define ZORB_LAMBDA_CLOBBERS "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "cc"

// The lane's members: the lambda map's loops for two groups and for one, which count and answer
// as the powers' loops do (LoopAsm.h). a and d are lambda's parts.
#define ZORB_LAMBDA_LOOPS(S, LANE)                                                                   \
    __attribute__((always_inline)) static int LambdaLoopTwo(                                         \
        LANE& xa, LANE& ya, LANE& lasta, LANE& tallya, LANE& xb, LANE& yb, LANE& lastb, LANE& tallyb, \
        LANE a, LANE d, uint64_t end, uint64_t& steps)                                               \
    {                                                                                                \
        int which;                                                                                   \
        uint64_t made;                                                                               \
        __asm__(ZORB_LOOP_HEAD("")                                                                   \
                ZORB_LAMBDA_STEP(S, "xa", "ya", "lasta", "tallya", "2f")                             \
                ZORB_LAMBDA_STEP(S, "xb", "yb", "lastb", "tallyb", "3f")                             \
                ZORB_LOOP_END_TWO                                                                    \
                : [xa] "+x"(xa.value_), [ya] "+x"(ya.value_), [lasta] "+x"(lasta.value_),            \
                  [tallya] "+x"(tallya.value_), [xb] "+x"(xb.value_), [yb] "+x"(yb.value_),          \
                  [lastb] "+x"(lastb.value_), [tallyb] "+x"(tallyb.value_), [made] "=&r"(made),      \
                  [which] "=&r"(which)                                                               \
                : [a] "x"(a.value_), [d] "x"(d.value_), [constants] "r"(&kLoopConstants),            \
                  [end] "r"(end)                                                                     \
                : ZORB_LAMBDA_CLOBBERS);                                                             \
        steps = made;                                                                                \
        return which;                                                                                \
    }                                                                                                \
    __attribute__((always_inline)) static int LambdaLoopOne(LANE& x, LANE& y, LANE& last, LANE& tally, \
                                                            LANE a, LANE d, uint64_t end,            \
                                                            uint64_t& steps)                         \
    {                                                                                                \
        int which;                                                                                   \
        uint64_t made;                                                                               \
        __asm__(ZORB_LOOP_HEAD("")                                                                   \
                ZORB_LAMBDA_STEP(S, "x", "y", "last", "tally", "2f")                                 \
                ZORB_LOOP_END_ONE                                                                    \
                : [x] "+x"(x.value_), [y] "+x"(y.value_), [last] "+x"(last.value_),                  \
                  [tally] "+x"(tally.value_), [made] "=&r"(made), [which] "=&r"(which)               \
                : [a] "x"(a.value_), [d] "x"(d.value_), [constants] "r"(&kLoopConstants),            \
                  [end] "r"(end)                                                                     \
                : ZORB_LAMBDA_CLOBBERS);                                                             \
        steps = made;                                                                                \
        return which;                                                                                \
    }
