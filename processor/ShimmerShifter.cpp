/*
 * Sizes each shimmer buffer to 0.2 seconds plus one sample, zeroed, and resets positions and
 * outputs.
 */
#include "processor/ShimmerShifter.h"

void ShimmerShifter::prepare (double sampleRate)
{
    shimmerLength = (int) (0.2 * sampleRate) + 1;

    for (auto& buffer : shimmerBuffers)
        buffer.assign ((size_t) shimmerLength, 0.0f);

    shimmerWritePos = {};
    shimmerReadPos = {};
    shimmerOutput = {};
}
