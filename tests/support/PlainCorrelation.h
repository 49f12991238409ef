#pragma once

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
        float sum = 0.0f;

        for (int j = 0; j < patternLength; ++j)
        {
            const long long index = (long long) windowStart + i + j;

            if (index >= 0 && index < numSamples)
                sum += pattern[j] * samples[index];
        }

        result[i] = sum;
    }
}
