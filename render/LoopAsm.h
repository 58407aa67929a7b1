#pragma once

// What the hand-written escape loops of the vector lanes share (avx/PowerLoops.h for the
// 256-bit lanes, PowerLoops128.h for the 128-bit ones): how they count their steps and what they
// answer. Every loop starts its step count `made` at 0, runs the steps at label 1 until a test
// fails or the count reaches `end`, and answers in `which` the group whose test failed (0, 1, 2)
// or ZORB_LOOP_END_REACHED.

#define ZORB_LOOP_STR2(x) #x
#define ZORB_LOOP_STR(x) ZORB_LOOP_STR2(x)
// What a loop answers when it made all the steps it was given.
#define ZORB_LOOP_END_REACHED 3
#define ZORB_LOOP_HEAD(PROLOGUE) "xor %k[made], %k[made]\n\t" PROLOGUE ".p2align 4\n" "1:\n\t"
#define ZORB_LOOP_NEXT_STEP "add $1, %[made]\n\t" "cmp %[end], %[made]\n\t" "jne 1b\n\t"
