#pragma once

#include "engine/VexoResult.h"

/** Sums and differences of int fields of results, as the results table and the last-result panel
    show them: 32-bit arithmetic, so a value past the int range (only an edited archive holds such
    fields) wraps round as two's complement, yet is computed in 64 bits without overflow.
*/
struct ResultSums
{
    /** Reported input latency plus reported output latency. */
    static int reportedLatency (const VexoResult& r) noexcept;

    /** Active inputs plus active outputs. */
    static int channelCount (const VexoResult& r) noexcept;

    static int wrappedSum (int a, int b) noexcept;

    /** a - b, wrapped the same way. */
    static int wrappedDifference (int a, int b) noexcept;
};
