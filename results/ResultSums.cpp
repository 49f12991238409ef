/*
 * Sums and differences are computed exactly in 64 bits and then wrapped back into int range as
 * two's complement. This gives the 32-bit wrapped value without any signed overflow.
 */
#include "ResultSums.h"

#include <limits>

namespace
{
int wrapped (juce::int64 exact) noexcept
{
    // Reduced modulo 2^32 by unsigned conversion, then read as two's complement.
    const auto bits = (juce::uint32) (juce::uint64) exact;

    if (bits <= (juce::uint32) std::numeric_limits<int>::max())
        return (int) bits;

    // Bit patterns above INT_MAX are shifted down before conversion, so no unsigned value beyond
    // int range is cast. For example, INT_MAX + 1 gives bits 0x80000000, which becomes 0 + INT_MIN
    // = -2147483648.
    return (int) (bits - 0x80000000u) + std::numeric_limits<int>::min();
}
} // namespace

int ResultSums::reportedLatency (const VexoResult& r) noexcept
{
    return wrappedSum (r.deviceInputLatencySamples, r.deviceOutputLatencySamples);
}

int ResultSums::channelCount (const VexoResult& r) noexcept
{
    return wrappedSum (r.numInputs, r.numOutputs);
}

int ResultSums::wrappedSum (int a, int b) noexcept
{
    return wrapped ((juce::int64) a + (juce::int64) b);
}

int ResultSums::wrappedDifference (int a, int b) noexcept
{
    return wrapped ((juce::int64) a - (juce::int64) b);
}
