#pragma once

#include <algorithm>

/** The straightforward correlation, one lag after another, as the reference that the engine's
    faster one must match bit for bit. Terms outside the samples are left out. */
inline void plainCorrelation (const float* pattern,
                              int patternLength,
                              const float* samples,
                              int numSamples,
                              int windowStart,
                              int numLags,
                              float* result)
{
    for (int i = 0; i < numLags; ++i)
    {
        const long long base = (long long) windowStart + i;
        const auto firstTerm = (int) std::clamp<long long> (-base, 0, patternLength);
        const auto endTerm = (int) std::clamp<long long> (numSamples - base, 0, patternLength);
        float sum = 0.0f;

        for (int j = firstTerm; j < endTerm; ++j)
            sum += pattern[j] * samples[base + j];

        result[i] = sum;
    }
}
