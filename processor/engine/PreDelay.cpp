/*
 * Sizes and clears the pre-delay's circular buffer; prepare must run before process, and reset
 * keeps the size.
 */
#include "processor/engine/PreDelay.h"

#include <algorithm>

void PreDelay::prepare (double sampleRate)
{
    preDelayLength = (int) (longestSeconds * sampleRate) + 1;
    preDelayBuffer.assign ((size_t) preDelayLength, 0.0f);
    preDelayWritePos = 0;
}

void PreDelay::reset() noexcept
{
    std::fill (preDelayBuffer.begin(), preDelayBuffer.end(), 0.0f);
    preDelayWritePos = 0;
}
