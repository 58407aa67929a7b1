#pragma once

#include <cstdint>
#include <type_traits>

#include "render/KernelNamespace.h"

namespace ZORB_KERNEL_NAMESPACE {

// The constants the 256-bit lanes' tally and the loop written out for them (PowerLoops.h) read
// from memory, so that they take no register: one 256-bit register of each, broadcast.
template <class Element>
struct LoopConstants {
    using Bits = std::conditional_t<sizeof(Element) == 4, uint32_t, uint64_t>;
    static constexpr int kWidth = 32 / sizeof(Element);

    // The escape bound.
    alignas(32) Element bound[kWidth];
    // The sign bit, one, and every bit but the sign: the tally's operations (EscapeTally.h).
    alignas(32) Element sign[kWidth];
    alignas(32) Element one[kWidth];
    alignas(32) Bits magnitude[kWidth];
    // The z^4 step's factors.
    alignas(32) Element four[kWidth];
    alignas(32) Element six[kWidth];
};

template <class Element>
constexpr LoopConstants<Element> MakeLoopConstants()
{
    using Bits = typename LoopConstants<Element>::Bits;
    LoopConstants<Element> constants{};
    for (int k = 0; k < constants.kWidth; ++k) {
        constants.bound[k] = 4;
        constants.sign[k] = Element(-0.0);
        constants.one[k] = 1;
        constants.magnitude[k] = ~Bits(0) >> 1;
        constants.four[k] = 4;
        constants.six[k] = 6;
    }
    return constants;
}

template <class Element>
inline constexpr LoopConstants<Element> kLoopConstants = MakeLoopConstants<Element>();

} // namespace ZORB_KERNEL_NAMESPACE
