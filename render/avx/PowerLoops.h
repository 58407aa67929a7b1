#pragma once

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

#include "render/EscapeGroup.h"
#include "render/KernelNamespace.h"
#include "render/avx/LoopConstants.h"

// The loops of z^2 + c, z^3 + c and z^4 + c for three groups side by side, written out for the
// 256-bit lanes. Three groups' z, last values and tallies take twelve of the sixteen registers
// and leave four for the step: the compiler's own allocation spills the tallies and puts a store
// and a reload on their chain. The points are read from the groups' records at every step, so
// that they take no register.
//
// Each line does what a lane operation of Stepping::Test and of the formula's Iterate
// (FormulaPolicies.h) does, with its operand order (a op b is "vop b, a"), so every value rounds
// alike; a product by two is the sum of the value with itself, which rounds alike too. The tally
// is the lanes' SignTally: its count is bumped by or-ing the sign in and subtracting one, and
// the blend keeps the bumped value where the lane is inside. No instruction here is microcoded
// on either processor family (a 256-bit masked store is, on some).
//
// S is the instruction suffix ("ps" or "pd"). X, Y, LAST, TALLY name a group's operands, G its
// place (0, 1 or 2); EXIT is the label taken when its test fails.

// A group's cRe or cIm (PART 0 or 32) in its record, the records `stride` bytes apart.
#define ZORB_POINT(G, PART) #G "*%c[stride]+" #PART "(%[groups])"
// The constants block: bound, sign mask, one, magnitude mask, four and six, 32 bytes each.
#define ZORB_CONSTANT(OFFSET) #OFFSET "(%[constants])"

// The escape test on x^2 in ymm12 and y^2 in ymm13, with the sum in ymm14 and ymm15 spare.
#define ZORB_TEST(S, X, Y, LAST, TALLY, EXIT)                                                        \
    "vmul" S " %[" X "], %[" X "], %%ymm12\n\t"                                                      \
    "vmul" S " %[" Y "], %[" Y "], %%ymm13\n\t"                                                      \
    "vadd" S " %%ymm13, %%ymm12, %%ymm14\n\t"                                                        \
    "vblendv" S " %[" TALLY "], %%ymm14, %[" LAST "], %[" LAST "]\n\t"                               \
    "vcmp" S " $0x11, " ZORB_CONSTANT(0) ", %%ymm14, %%ymm14\n\t"                                    \
    "vor" S " " ZORB_CONSTANT(32) ", %[" TALLY "], %%ymm15\n\t"                                      \
    "vsub" S " " ZORB_CONSTANT(64) ", %%ymm15, %%ymm15\n\t"                                          \
    "vand" S " " ZORB_CONSTANT(96) ", %[" TALLY "], %[" TALLY "]\n\t"                                \
    "vblendv" S " %%ymm14, %%ymm15, %[" TALLY "], %[" TALLY "]\n\t"                                  \
    "vtest" S " %%ymm14, %%ymm14\n\t"                                                                \
    "jz " EXIT "\n\t"

// (x^2 - y^2) + cRe and ((2x) y) + cIm. The sign mask stays in ymm15 and x^2 - y^2 is taken into
// ymm12 before the tally's operations, which leave it alone, so that three registers serve the
// step; the magnitude is then the sign mask's complement (vandn).
#define ZORB_SQUARE_PROLOGUE "vmovups " ZORB_CONSTANT(32) ", %%ymm15\n\t"
#define ZORB_SQUARE_STEP(S, X, Y, LAST, TALLY, G, EXIT)                                              \
    "vmul" S " %[" X "], %[" X "], %%ymm12\n\t"                                                      \
    "vmul" S " %[" Y "], %[" Y "], %%ymm13\n\t"                                                      \
    "vadd" S " %%ymm13, %%ymm12, %%ymm14\n\t"                                                        \
    "vsub" S " %%ymm13, %%ymm12, %%ymm12\n\t"                                                        \
    "vblendv" S " %[" TALLY "], %%ymm14, %[" LAST "], %[" LAST "]\n\t"                               \
    "vcmp" S " $0x11, " ZORB_CONSTANT(0) ", %%ymm14, %%ymm14\n\t"                                    \
    "vor" S " %%ymm15, %[" TALLY "], %%ymm13\n\t"                                                    \
    "vsub" S " " ZORB_CONSTANT(64) ", %%ymm13, %%ymm13\n\t"                                          \
    "vandn" S " %[" TALLY "], %%ymm15, %[" TALLY "]\n\t"                                             \
    "vblendv" S " %%ymm14, %%ymm13, %[" TALLY "], %[" TALLY "]\n\t"                                  \
    "vtest" S " %%ymm14, %%ymm14\n\t"                                                                \
    "jz " EXIT "\n\t"                                                                                \
    "vadd" S " %[" X "], %[" X "], %%ymm13\n\t"                                                      \
    "vadd" S " " ZORB_POINT(G, 0) ", %%ymm12, %[" X "]\n\t"                                          \
    "vmul" S " %[" Y "], %%ymm13, %%ymm13\n\t"                                                       \
    "vadd" S " " ZORB_POINT(G, 32) ", %%ymm13, %[" Y "]\n\t"

// ((x^2 - y^2) x - (2x) y^2) + cRe and ((2 x^2 + (x^2 - y^2)) y) + cIm, the two parts'
// operations interleaved.
#define ZORB_CUBE_PROLOGUE ""
#define ZORB_CUBE_STEP(S, X, Y, LAST, TALLY, G, EXIT)                                                \
    ZORB_TEST(S, X, Y, LAST, TALLY, EXIT)                                                            \
    "vsub" S " %%ymm13, %%ymm12, %%ymm14\n\t"                                                        \
    "vadd" S " %[" X "], %[" X "], %%ymm15\n\t"                                                      \
    "vadd" S " %%ymm12, %%ymm12, %%ymm12\n\t"                                                        \
    "vmul" S " %%ymm13, %%ymm15, %%ymm15\n\t"                                                        \
    "vadd" S " %%ymm14, %%ymm12, %%ymm12\n\t"                                                        \
    "vmul" S " %[" X "], %%ymm14, %%ymm13\n\t"                                                       \
    "vmul" S " %[" Y "], %%ymm12, %%ymm12\n\t"                                                       \
    "vsub" S " %%ymm15, %%ymm13, %%ymm13\n\t"                                                        \
    "vadd" S " " ZORB_POINT(G, 32) ", %%ymm12, %[" Y "]\n\t"                                         \
    "vadd" S " " ZORB_POINT(G, 0) ", %%ymm13, %[" X "]\n\t"

// ((y^4 + x^4) - (6 x^2) y^2) + cRe and (((4x) y) (x^2 - y^2)) + cIm, four and six read from the
// constants block.
#define ZORB_FOURTH_PROLOGUE ""
#define ZORB_FOURTH_STEP(S, X, Y, LAST, TALLY, G, EXIT)                                              \
    ZORB_TEST(S, X, Y, LAST, TALLY, EXIT)                                                            \
    "vmul" S " %%ymm13, %%ymm13, %%ymm14\n\t"                                                        \
    "vmul" S " %%ymm12, %%ymm12, %%ymm15\n\t"                                                        \
    "vadd" S " %%ymm15, %%ymm14, %%ymm14\n\t"                                                        \
    "vmul" S " " ZORB_CONSTANT(160) ", %%ymm12, %%ymm15\n\t"                                         \
    "vmul" S " %%ymm13, %%ymm15, %%ymm15\n\t"                                                        \
    "vsub" S " %%ymm15, %%ymm14, %%ymm14\n\t"                                                        \
    "vmovups " ZORB_CONSTANT(128) ", %%ymm15\n\t"                                                    \
    "vmul" S " %[" X "], %%ymm15, %%ymm15\n\t"                                                       \
    "vmul" S " %[" Y "], %%ymm15, %%ymm15\n\t"                                                       \
    "vsub" S " %%ymm13, %%ymm12, %%ymm13\n\t"                                                        \
    "vmul" S " %%ymm13, %%ymm15, %%ymm15\n\t"                                                        \
    "vadd" S " " ZORB_POINT(G, 0) ", %%ymm14, %[" X "]\n\t"                                          \
    "vadd" S " " ZORB_POINT(G, 32) ", %%ymm15, %[" Y "]\n\t"

// Runs the three groups' steps until one test fails or `end` steps are made: `which` becomes the
// group whose test failed (0, 1, 2), or 3 at `end`, and `made` the steps all three made.
#define ZORB_THREE_GROUP_LOOP(S, PROLOGUE, STEP)                                                     \
    __asm__("xor %k[made], %k[made]\n\t" PROLOGUE                                                    \
            ".p2align 4\n"                                                                           \
            "1:\n\t"                                                                                 \
            STEP(S, "xa", "ya", "lasta", "tallya", 0, "2f")                                          \
            STEP(S, "xb", "yb", "lastb", "tallyb", 1, "3f")                                          \
            STEP(S, "xc", "yc", "lastc", "tallyc", 2, "4f")                                          \
            "add $1, %[made]\n\t"                                                                    \
            "cmp %[end], %[made]\n\t"                                                                \
            "jne 1b\n\t"                                                                             \
            "mov $3, %k[which]\n\t"                                                                  \
            "jmp 5f\n"                                                                               \
            "2:\n\t"                                                                                 \
            "mov $0, %k[which]\n\t"                                                                  \
            "jmp 5f\n"                                                                               \
            "3:\n\t"                                                                                 \
            "mov $1, %k[which]\n\t"                                                                  \
            "jmp 5f\n"                                                                               \
            "4:\n\t"                                                                                 \
            "mov $2, %k[which]\n"                                                                    \
            "5:"                                                                                     \
            : [xa] "+x"(a.x), [ya] "+x"(a.y), [lasta] "+x"(a.last), [tallya] "+x"(a.tally),          \
              [xb] "+x"(b.x), [yb] "+x"(b.y), [lastb] "+x"(b.last), [tallyb] "+x"(b.tally),          \
              [xc] "+x"(c.x), [yc] "+x"(c.y), [lastc] "+x"(c.last), [tallyc] "+x"(c.tally),          \
              [made] "=&r"(made), [which] "=&r"(which)                                               \
            : [groups] "r"(groups), [stride] "i"(sizeof(EscapeGroup<Lane>)),                         \
              [constants] "r"(&kConstants), [end] "r"(end)                                           \
            : "xmm12", "xmm13", "xmm14", "xmm15", "cc", "memory")

namespace ZORB_KERNEL_NAMESPACE {

// A group's registers for the loop, copied out of its record and given back after the run.
template <class Lane>
struct LoopGroup {
    using Native = decltype(Lane().Native());
    Native x;
    Native y;
    Native last;
    Native tally;

    ZORB_KERNEL_INLINE explicit LoopGroup(const EscapeGroup<Lane>& group)
        : x(group.zRe.Native()), y(group.zIm.Native()), last(group.last.Native()), tally(group.tally.value.Native())
    {
    }
    ZORB_KERNEL_INLINE void GiveBack(EscapeGroup<Lane>& group, uint64_t steps, bool inside) const
    {
        group.zRe = Lane::FromNative(x);
        group.zIm = Lane::FromNative(y);
        group.last = Lane::FromNative(last);
        group.tally.value = Lane::FromNative(tally);
        group.steps = static_cast<typename Lane::Count>(group.steps + steps);
        group.escaped = !inside;
    }
};

template <class Formula, class Lane>
ZORB_KERNEL_INLINE void RunThree(const Formula&, EscapeGroup<Lane>* groups)
{
    using Element = typename Lane::Element;
    using Constants = LoopConstants<Element>;
    constexpr int kPower = Formula::kPower;
    static_assert(kPower >= 2 && kPower <= 4, "z^2, z^3 and z^4 + c");
    static_assert(offsetof(EscapeGroup<Lane>, cRe) == 0 && offsetof(EscapeGroup<Lane>, cIm) == 32,
                  "the loops read a group's point at the head of its record");
    static_assert(offsetof(Constants, sign) == 32 && offsetof(Constants, one) == 64 &&
                      offsetof(Constants, magnitude) == 96 && offsetof(Constants, four) == 128 &&
                      offsetof(Constants, six) == 160,
                  "the loops read the constants at these offsets");
    constexpr const Constants& kConstants = kLoopConstants<Element>;
    LoopGroup<Lane> a(groups[0]);
    LoopGroup<Lane> b(groups[1]);
    LoopGroup<Lane> c(groups[2]);
    const uint64_t end = StepsLeftInAll(groups, 3);
    uint64_t made;
    int which;
    if constexpr (sizeof(Element) == 4 && kPower == 2) {
        ZORB_THREE_GROUP_LOOP("ps", ZORB_SQUARE_PROLOGUE, ZORB_SQUARE_STEP);
    } else if constexpr (sizeof(Element) == 4 && kPower == 3) {
        ZORB_THREE_GROUP_LOOP("ps", ZORB_CUBE_PROLOGUE, ZORB_CUBE_STEP);
    } else if constexpr (sizeof(Element) == 4) {
        ZORB_THREE_GROUP_LOOP("ps", ZORB_FOURTH_PROLOGUE, ZORB_FOURTH_STEP);
    } else if constexpr (kPower == 2) {
        ZORB_THREE_GROUP_LOOP("pd", ZORB_SQUARE_PROLOGUE, ZORB_SQUARE_STEP);
    } else if constexpr (kPower == 3) {
        ZORB_THREE_GROUP_LOOP("pd", ZORB_CUBE_PROLOGUE, ZORB_CUBE_STEP);
    } else {
        ZORB_THREE_GROUP_LOOP("pd", ZORB_FOURTH_PROLOGUE, ZORB_FOURTH_STEP);
    }
    // The groups before the one whose test failed made one step more; the ones after it were not
    // tested at that step and go on from there.
    const int ahead = which == 3 ? 0 : which;
    a.GiveBack(groups[0], made + (ahead > 0 ? 1 : 0), which != 0);
    b.GiveBack(groups[1], made + (ahead > 1 ? 1 : 0), which != 1);
    c.GiveBack(groups[2], made + (ahead > 2 ? 1 : 0), which != 2);
}

} // namespace ZORB_KERNEL_NAMESPACE
