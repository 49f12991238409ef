#pragma once

#include "engine/VexoResult.h"

/** Sums of two int fields of a result, as the results table and the last-result panel show
    them: 32-bit arithmetic, so a sum past the int range (only an edited archive holds such
    values) wraps round as two's complement, yet is computed in 64 bits without overflow.
*/
struct ResultSums
{
    /** Reported input latency plus reported output latency. */
    static int reportedLatency (const VexoResult& r) noexcept;

    /** Active inputs plus active outputs. */
    static int channelCount (const VexoResult& r) noexcept;

    static int wrappedSum (int a, int b) noexcept;
};
