#pragma once

// What the hand-written escape loops of the vector lanes share (avx/PowerLoops.h and
// avx/LambdaLoops.h for the 256-bit lanes, PowerLoops128.h for the 128-bit ones): how they count
// their steps, what they answer and how they end. Every loop starts its step count `made` at 0,
// runs the steps at label 1 until a test fails or the count reaches `end`, and answers in
// `which` the group whose test failed (0, 1, 2) or ZORB_LOOP_END_REACHED.

#define ZORB_LOOP_STR2(x) #x
#define ZORB_LOOP_STR(x) ZORB_LOOP_STR2(x)
// What a loop answers when it made all the steps it was given.
#define ZORB_LOOP_END_REACHED 3
#define ZORB_LOOP_HEAD(PROLOGUE) "xor %k[made], %k[made]\n\t" PROLOGUE ".p2align 4\n" "1:\n\t"
#define ZORB_LOOP_NEXT_STEP "add $1, %[made]\n\t" "cmp %[end], %[made]\n\t" "jne 1b\n\t"

// A loop's step count and its ways out, after its steps: the exits of groups 0, 1 and 2 are
// labels 2, 3 and 4, taken by a failed test; the loop falls through to its end with `end` steps
// made.
#define ZORB_LOOP_END_ONE                                                                           \
    ZORB_LOOP_NEXT_STEP                                                                             \
    "mov $" ZORB_LOOP_STR(ZORB_LOOP_END_REACHED) ", %k[which]\n\t"                                  \
    "jmp 3f\n"                                                                                      \
    "2:\n\t"                                                                                        \
    "mov $0, %k[which]\n"                                                                           \
    "3:"
#define ZORB_LOOP_END_TWO                                                                           \
    ZORB_LOOP_NEXT_STEP                                                                             \
    "mov $" ZORB_LOOP_STR(ZORB_LOOP_END_REACHED) ", %k[which]\n\t"                                  \
    "jmp 4f\n"                                                                                      \
    "2:\n\t"                                                                                        \
    "mov $0, %k[which]\n\t"                                                                         \
    "jmp 4f\n"                                                                                      \
    "3:\n\t"                                                                                        \
    "mov $1, %k[which]\n"                                                                           \
    "4:"
#define ZORB_LOOP_END_THREE                                                                         \
    ZORB_LOOP_NEXT_STEP                                                                             \
    "mov $" ZORB_LOOP_STR(ZORB_LOOP_END_REACHED) ", %k[which]\n\t"                                  \
    "jmp 5f\n"                                                                                      \
    "2:\n\t"                                                                                        \
    "mov $0, %k[which]\n\t"                                                                         \
    "jmp 5f\n"                                                                                      \
    "3:\n\t"                                                                                        \
    "mov $1, %k[which]\n\t"                                                                         \
    "jmp 5f\n"                                                                                      \
    "4:\n\t"                                                                                        \
    "mov $2, %k[which]\n"                                                                           \
    "5:"

// The body of a lane's loop member of z^kPower + c: SQUARE, CUBE or FOURTH, the loop of the
// power, sets `made` and `which`; `steps` becomes the steps made and the answer is `which`.
#define ZORB_LOOP_RUN_POWER(SQUARE, CUBE, FOURTH)                                                   \
    static_assert(kPower >= 2 && kPower <= 4, "z^2, z^3 and z^4 only");                             \
    int which;                                                                                      \
    uint64_t made;                                                                                  \
    if constexpr (kPower == 2) {                                                                    \
        SQUARE;                                                                                     \
    } else if constexpr (kPower == 3) {                                                             \
        CUBE;                                                                                       \
    } else {                                                                                        \
        FOURTH;                                                                                     \
    }                                                                                               \
    steps = made;                                                                                   \
    return which
