#pragma once

#include <cstddef>

#include "render/LoopAsm.h"

// The loops of z^2 + c, z^3 + c and z^4 + c for three groups, two and one, written out for the
// 256-bit lanes: the escape test of EscapeGroup.h (SizeSquared, TallyTest) and the steps of
// Power2Formula, Power3Formula and Power4Formula (FormulaPolicies.h), which stay the reference.
// Three groups' orbits, tallies and last values take twelve registers and leave four for the
// step's values: the compiler's own allocation spills the tallies and puts a store and a reload
// on their chain. With two groups or one the compiler keeps the points on the stack, or copies
// the last value and the tally between registers at every step; written out, the points stay in
// registers. Each line does what the lane operations of one group's Test and Iterate do, with
// their operand order (a op b is "vop b, a"), so every value rounds alike; a product by two is
// the sum of the value with itself, which rounds alike too.
//
// Every instruction here is at most three micro-operations on the processors these builds meet
// (the blends: one on some, three on others). Masked stores (vmaskmov) are not: some processors
// run a 256-bit masked store as microcode, dozens of micro-operations, and one such store a step
// cost more than the whole step there. The loops are the ones that model best on both processor
// families; check a change with scripts/model-loops.sh on every model it prints.
//
// S is the instruction suffix ("ps" or "pd"). X, Y, LAST, TALLY name the group's operands; CRE
// and CIM are its point's operands, FOUR and SIX those of the z^4 step's factors (each a register
// or a place in memory); EXIT is the label taken when its test fails. The constants block is the
// lane's kLoopConstants: bound, sign mask, one, magnitude mask, four and six, 32 bytes each, at
// the offsets below; each lane checks its block against them.

// Byte offsets in the constants block.
#define ZORB_LOOP_BOUND 0
#define ZORB_LOOP_SIGN 32
#define ZORB_LOOP_ONE 64
#define ZORB_LOOP_MAGNITUDE 96
#define ZORB_LOOP_FOUR 128
#define ZORB_LOOP_SIX 160
// The points block: each group's cRe and cIm, one 256-bit vector each, groups a, b and c in turn.
#define ZORB_LOOP_POINTS_A 0
#define ZORB_LOOP_POINTS_B 64
#define ZORB_LOOP_POINTS_C 128
#define ZORB_LOOP_POINT_IM 32
#define ZORB_LOOP_AT(OFFSET, BASE) ZORB_LOOP_STR(OFFSET) "(%[" BASE "])"
// A constant of the constants block, by name (BOUND, SIGN, ...).
#define ZORB_LOOP_CONSTANT(NAME) ZORB_LOOP_AT(ZORB_LOOP_##NAME, "constants")
// A group's cRe or cIm in the points block.
#define ZORB_LOOP_POINT(OFFSET) ZORB_LOOP_AT(OFFSET, "points")

// The escape test on the squares in ymm12 (x^2) and ymm13 (y^2), through the registers SIZE
// and SPARE: |z|^2 into the last value where the previous test was inside, the lanes inside
// counted and made the previous mask (the lane's Select and TallyInside).
#define ZORB_LOOP_ESCAPE_TEST(S, SIZE, SPARE, LAST, TALLY, EXIT)                                    \
    "vadd" S " %%ymm13, %%ymm12, " SIZE "\n\t"                                                      \
    "vblendv" S " %[" TALLY "], " SIZE ", %[" LAST "], %[" LAST "]\n\t"                             \
    "vcmp" S " $0x11, " ZORB_LOOP_AT(ZORB_LOOP_BOUND, "constants") ", " SIZE ", " SIZE "\n\t"       \
    "vor" S " " ZORB_LOOP_AT(ZORB_LOOP_SIGN, "constants") ", %[" TALLY "], " SPARE "\n\t"           \
    "vsub" S " " ZORB_LOOP_AT(ZORB_LOOP_ONE, "constants") ", " SPARE ", " SPARE "\n\t"              \
    "vand" S " " ZORB_LOOP_AT(ZORB_LOOP_MAGNITUDE, "constants") ", %[" TALLY "], %[" TALLY "]\n\t"  \
    "vblendv" S " " SIZE ", " SPARE ", %[" TALLY "], %[" TALLY "]\n\t"                              \
    "vtest" S " " SIZE ", " SIZE "\n\t"                                                             \
    "jz " EXIT "\n\t"

// The escape test of the powers' steps: x^2 left in ymm12 and y^2 in ymm13. The z^2 + c loop
// holds the sign mask in ymm15 and takes x^2 - y^2 into ymm12 before the tally's operations,
// which leave it alone, so that three registers serve the step; the magnitude is then the sign
// mask's complement (vandn).
#define ZORB_LOOP_TEST(S, X, Y, LAST, TALLY, EXIT)                                                   \
    "vmul" S " %[" X "], %[" X "], %%ymm12\n\t"                                                      \
    "vmul" S " %[" Y "], %[" Y "], %%ymm13\n\t"                                                      \
    ZORB_LOOP_ESCAPE_TEST(S, "%%ymm14", "%%ymm15", LAST, TALLY, EXIT)

#define ZORB_SQUARE_PROLOGUE "vmovups " ZORB_LOOP_AT(ZORB_LOOP_SIGN, "constants") ", %%ymm15\n\t"
#define ZORB_SQUARE_STEP(S, X, Y, LAST, TALLY, CRE, CIM, FOUR, SIX, EXIT)                            \
    "vmul" S " %[" X "], %[" X "], %%ymm12\n\t"                                                      \
    "vmul" S " %[" Y "], %[" Y "], %%ymm13\n\t"                                                      \
    "vadd" S " %%ymm13, %%ymm12, %%ymm14\n\t"                                                        \
    "vsub" S " %%ymm13, %%ymm12, %%ymm12\n\t"                                                        \
    "vblendv" S " %[" TALLY "], %%ymm14, %[" LAST "], %[" LAST "]\n\t"                               \
    "vcmp" S " $0x11, " ZORB_LOOP_AT(ZORB_LOOP_BOUND, "constants") ", %%ymm14, %%ymm14\n\t"          \
    "vor" S " %%ymm15, %[" TALLY "], %%ymm13\n\t"                                                    \
    "vsub" S " " ZORB_LOOP_AT(ZORB_LOOP_ONE, "constants") ", %%ymm13, %%ymm13\n\t"                   \
    "vandn" S " %[" TALLY "], %%ymm15, %[" TALLY "]\n\t"                                             \
    "vblendv" S " %%ymm14, %%ymm13, %[" TALLY "], %[" TALLY "]\n\t"                                  \
    "vtest" S " %%ymm14, %%ymm14\n\t"                                                                \
    "jz " EXIT "\n\t"                                                                                \
    "vadd" S " %[" X "], %[" X "], %%ymm13\n\t"                                                      \
    "vadd" S " " CRE ", %%ymm12, %[" X "]\n\t"                                                       \
    "vmul" S " %[" Y "], %%ymm13, %%ymm13\n\t"                                                       \
    "vadd" S " " CIM ", %%ymm13, %[" Y "]\n\t"

// ((x^2 - y^2) x - (2x) y^2) + cRe and ((2 x^2 + (x^2 - y^2)) y) + cIm, the two parts' operations
// interleaved, which models best for one group on every processor and as well as any order for
// three.
#define ZORB_CUBE_PROLOGUE ""
#define ZORB_CUBE_STEP(S, X, Y, LAST, TALLY, CRE, CIM, FOUR, SIX, EXIT)                              \
    ZORB_LOOP_TEST(S, X, Y, LAST, TALLY, EXIT)                                                       \
    "vsub" S " %%ymm13, %%ymm12, %%ymm14\n\t"                                                        \
    "vadd" S " %[" X "], %[" X "], %%ymm15\n\t"                                                      \
    "vadd" S " %%ymm12, %%ymm12, %%ymm12\n\t"                                                        \
    "vmul" S " %%ymm13, %%ymm15, %%ymm15\n\t"                                                        \
    "vadd" S " %%ymm14, %%ymm12, %%ymm12\n\t"                                                        \
    "vmul" S " %[" X "], %%ymm14, %%ymm13\n\t"                                                       \
    "vmul" S " %[" Y "], %%ymm12, %%ymm12\n\t"                                                       \
    "vsub" S " %%ymm15, %%ymm13, %%ymm13\n\t"                                                        \
    "vadd" S " " CIM ", %%ymm12, %[" Y "]\n\t"                                                       \
    "vadd" S " " CRE ", %%ymm13, %[" X "]\n\t"

// ((y^4 + x^4) - (6 x^2) y^2) + cRe and (((4x) y) (x^2 - y^2)) + cIm. FOUR and SIX are read from
// the constants block by the three-group loop, which has no register for them, and held in
// registers by the one-group loop, whose step is one chain: a load on it costs more there than
// the load's register saves.
#define ZORB_FOURTH_PROLOGUE ""
#define ZORB_FOURTH_STEP(S, X, Y, LAST, TALLY, CRE, CIM, FOUR, SIX, EXIT)                            \
    ZORB_LOOP_TEST(S, X, Y, LAST, TALLY, EXIT)                                                       \
    "vmul" S " %%ymm13, %%ymm13, %%ymm14\n\t"                                                        \
    "vmul" S " %%ymm12, %%ymm12, %%ymm15\n\t"                                                        \
    "vadd" S " %%ymm15, %%ymm14, %%ymm14\n\t"                                                        \
    "vmul" S " " SIX ", %%ymm12, %%ymm15\n\t"                                                        \
    "vmul" S " %%ymm13, %%ymm15, %%ymm15\n\t"                                                        \
    "vsub" S " %%ymm15, %%ymm14, %%ymm14\n\t"                                                        \
    "vmovups " FOUR ", %%ymm15\n\t"                                                                  \
    "vmul" S " %[" X "], %%ymm15, %%ymm15\n\t"                                                       \
    "vmul" S " %[" Y "], %%ymm15, %%ymm15\n\t"                                                       \
    "vsub" S " %%ymm13, %%ymm12, %%ymm13\n\t"                                                        \
    "vmul" S " %%ymm13, %%ymm15, %%ymm15\n\t"                                                        \
    "vadd" S " " CRE ", %%ymm14, %[" X "]\n\t"                                                       \
    "vadd" S " " CIM ", %%ymm15, %[" Y "]\n\t"

// Runs three groups' steps until one test fails or `end` steps are made. `which` becomes the
// group whose test failed (0, 1, 2) or ZORB_LOOP_END_REACHED at `end`; `made` the number of steps
// all three made (the groups before the failed one have made one more).
#define ZORB_LOOP_THREE_GROUPS(S, LANE, PROLOGUE, STEP)                                              \
    __asm__(ZORB_LOOP_HEAD(PROLOGUE)                                                                 \
            STEP(S, "xa", "ya", "lasta", "tallya", ZORB_LOOP_POINT(ZORB_LOOP_POINTS_A),              \
                 ZORB_LOOP_POINT(ZORB_LOOP_POINTS_A + ZORB_LOOP_POINT_IM), ZORB_LOOP_CONSTANT(FOUR), \
                 ZORB_LOOP_CONSTANT(SIX), "2f")                                                      \
            STEP(S, "xb", "yb", "lastb", "tallyb", ZORB_LOOP_POINT(ZORB_LOOP_POINTS_B),              \
                 ZORB_LOOP_POINT(ZORB_LOOP_POINTS_B + ZORB_LOOP_POINT_IM), ZORB_LOOP_CONSTANT(FOUR), \
                 ZORB_LOOP_CONSTANT(SIX), "3f")                                                      \
            STEP(S, "xc", "yc", "lastc", "tallyc", ZORB_LOOP_POINT(ZORB_LOOP_POINTS_C),              \
                 ZORB_LOOP_POINT(ZORB_LOOP_POINTS_C + ZORB_LOOP_POINT_IM), ZORB_LOOP_CONSTANT(FOUR), \
                 ZORB_LOOP_CONSTANT(SIX), "4f")                                                      \
            ZORB_LOOP_END_THREE                                                                      \
            : [xa] "+x"(xa.value_), [ya] "+x"(ya.value_), [lasta] "+x"(lasta.value_),                \
              [tallya] "+x"(tallya.value_), [xb] "+x"(xb.value_), [yb] "+x"(yb.value_),              \
              [lastb] "+x"(lastb.value_), [tallyb] "+x"(tallyb.value_), [xc] "+x"(xc.value_),        \
              [yc] "+x"(yc.value_), [lastc] "+x"(lastc.value_), [tallyc] "+x"(tallyc.value_),        \
              [made] "=&r"(made), [which] "=&r"(which)                                               \
            : [points] "r"(points), [constants] "r"(&kLoopConstants), [end] "r"(end),                \
              "m"(*(const LANE(*)[6])points)                                                         \
            : "xmm12", "xmm13", "xmm14", "xmm15", "cc")

// Runs two groups' steps as the three-group loop runs three; `which` is 0, 1 or
// ZORB_LOOP_END_REACHED. Their points stay in registers: the two groups leave four free.
#define ZORB_LOOP_TWO_GROUPS(S, PROLOGUE, STEP)                                                      \
    __asm__(ZORB_LOOP_HEAD(PROLOGUE)                                                                 \
            STEP(S, "xa", "ya", "lasta", "tallya", "%[crea]", "%[cima]", ZORB_LOOP_CONSTANT(FOUR),   \
                 ZORB_LOOP_CONSTANT(SIX), "2f")                                                      \
            STEP(S, "xb", "yb", "lastb", "tallyb", "%[creb]", "%[cimb]", ZORB_LOOP_CONSTANT(FOUR),   \
                 ZORB_LOOP_CONSTANT(SIX), "3f")                                                      \
            ZORB_LOOP_END_TWO                                                                        \
            : [xa] "+x"(xa.value_), [ya] "+x"(ya.value_), [lasta] "+x"(lasta.value_),                \
              [tallya] "+x"(tallya.value_), [xb] "+x"(xb.value_), [yb] "+x"(yb.value_),              \
              [lastb] "+x"(lastb.value_), [tallyb] "+x"(tallyb.value_), [made] "=&r"(made),          \
              [which] "=&r"(which)                                                                   \
            : [crea] "x"(cRea.value_), [cima] "x"(cIma.value_), [creb] "x"(cReb.value_),             \
              [cimb] "x"(cImb.value_), [constants] "r"(&kLoopConstants), [end] "r"(end)              \
            : "xmm12", "xmm13", "xmm14", "xmm15", "cc")

// Runs one group's steps as the three-group loop runs three; `which` is 0 or
// ZORB_LOOP_END_REACHED. Its point and the z^4 step's factors stay in registers: the group
// leaves them free, and a load on the chain of a lone group's step costs more than the load's
// register saves.
#define ZORB_LOOP_ONE_GROUP(S, PROLOGUE, STEP)                                                       \
    __asm__(ZORB_LOOP_HEAD(PROLOGUE)                                                                 \
            STEP(S, "x", "y", "last", "tally", "%[cre]", "%[cim]", "%[four]", "%[six]", "2f")        \
            ZORB_LOOP_END_ONE                                                                        \
            : [x] "+x"(x.value_), [y] "+x"(y.value_), [last] "+x"(last.value_),                      \
              [tally] "+x"(tally.value_), [made] "=&r"(made), [which] "=&r"(which)                   \
            : [cre] "x"(cRe.value_), [cim] "x"(cIm.value_), [constants] "r"(&kLoopConstants),        \
              [end] "r"(end), [four] "x"(four.value_), [six] "x"(six.value_)                         \
            : "xmm12", "xmm13", "xmm14", "xmm15", "cc")

// The body of a lane's loop member: LOOP (one of the loops above, given ARGS before its prologue
// and step) with the prologue and step of z^kPower + c.
#define ZORB_LOOP_RUN(LOOP, ...)                                                                     \
    ZORB_LOOP_RUN_POWER(LOOP(__VA_ARGS__, ZORB_SQUARE_PROLOGUE, ZORB_SQUARE_STEP),                   \
                        LOOP(__VA_ARGS__, ZORB_CUBE_PROLOGUE, ZORB_CUBE_STEP),                       \
                        LOOP(__VA_ARGS__, ZORB_FOURTH_PROLOGUE, ZORB_FOURTH_STEP))

// The lane's members: the loops of z^kPower + c (2, 3 or 4) for three groups, two and one.
#define ZORB_POWER_LOOPS(S, LANE)                                                                    \
    static constexpr int kLoopEndReached = ZORB_LOOP_END_REACHED;                                    \
    template <int kPower>                                                                            \
    __attribute__((always_inline)) static int PowerLoopThree(                                        \
        LANE& xa, LANE& ya, LANE& lasta, LANE& tallya, LANE& xb, LANE& yb, LANE& lastb, LANE& tallyb, \
        LANE& xc, LANE& yc, LANE& lastc, LANE& tallyc, const LANE* points, uint64_t end, uint64_t& steps) \
    {                                                                                                \
        static_assert(offsetof(LoopConstants, tally.bound) == ZORB_LOOP_BOUND &&                     \
                          offsetof(LoopConstants, tally.sign) == ZORB_LOOP_SIGN &&                   \
                          offsetof(LoopConstants, tally.one) == ZORB_LOOP_ONE &&                     \
                          offsetof(LoopConstants, tally.abs) == ZORB_LOOP_MAGNITUDE &&               \
                          offsetof(LoopConstants, four) == ZORB_LOOP_FOUR &&                         \
                          offsetof(LoopConstants, six) == ZORB_LOOP_SIX,                             \
                      "the loops' constant offsets match the lane's block");                         \
        static_assert(sizeof(LANE) == ZORB_LOOP_POINT_IM && ZORB_LOOP_POINTS_A == 0 &&               \
                          ZORB_LOOP_POINTS_B == 2 * sizeof(LANE) && ZORB_LOOP_POINTS_C == 4 * sizeof(LANE), \
                      "the points block holds cRe, cIm of groups a, b, c in turn");                  \
        ZORB_LOOP_RUN(ZORB_LOOP_THREE_GROUPS, S, LANE);                                              \
    }                                                                                                \
    template <int kPower>                                                                            \
    __attribute__((always_inline)) static int PowerLoopTwo(                                          \
        LANE& xa, LANE& ya, LANE& lasta, LANE& tallya, LANE& xb, LANE& yb, LANE& lastb, LANE& tallyb, \
        LANE cRea, LANE cIma, LANE cReb, LANE cImb, uint64_t end, uint64_t& steps)                   \
    {                                                                                                \
        ZORB_LOOP_RUN(ZORB_LOOP_TWO_GROUPS, S);                                                      \
    }                                                                                                \
    template <int kPower>                                                                            \
    __attribute__((always_inline)) static int PowerLoopOne(LANE& x, LANE& y, LANE& last, LANE& tally, \
                                                           LANE cRe, LANE cIm, uint64_t end,         \
                                                           uint64_t& steps)                          \
    {                                                                                                \
        const LANE four(static_cast<typename LANE::Element>(4));                                     \
        const LANE six(static_cast<typename LANE::Element>(6));                                      \
        ZORB_LOOP_RUN(ZORB_LOOP_ONE_GROUP, S);                                                       \
    }
