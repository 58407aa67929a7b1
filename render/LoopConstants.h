#pragma once

#include <cstdint>
#include <type_traits>

#include "render/KernelNamespace.h"

namespace ZORB_KERNEL_NAMESPACE {

// The constants the 256-bit lanes' tally and the loop written out for them (avx/PowerLoops.h)
// read from memory, so that they take no register: one vector register's width (kBytes) of
// each, broadcast.
template <class Element, int kBytes>
struct LoopConstants {
    using Bits = std::conditional_t<sizeof(Element) == 4, uint32_t, uint64_t>;
    static constexpr int kWidth = kBytes / sizeof(Element);

    // The escape bound.
    alignas(kBytes) Element bound[kWidth];
    // The sign bit, one, and every bit but the sign: the tally's operations (EscapeTally.h).
    alignas(kBytes) Element sign[kWidth];
    alignas(kBytes) Element one[kWidth];
    alignas(kBytes) Bits magnitude[kWidth];
    // The z^4 step's factors.
    alignas(kBytes) Element four[kWidth];
    alignas(kBytes) Element six[kWidth];
};

template <class Element, int kBytes>
constexpr LoopConstants<Element, kBytes> MakeLoopConstants()
{
    using Bits = typename LoopConstants<Element, kBytes>::Bits;
    LoopConstants<Element, kBytes> constants{};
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

template <class Element, int kBytes>
inline constexpr LoopConstants<Element, kBytes> kLoopConstants = MakeLoopConstants<Element, kBytes>();

} // namespace ZORB_KERNEL_NAMESPACE
