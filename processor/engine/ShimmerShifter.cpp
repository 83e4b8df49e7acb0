#include "processor/engine/ShimmerShifter.h"

#include <algorithm>

void ShimmerShifter::prepare (double sampleRate)
{
    // At least two samples, so that the heads stand at least one sample apart and a head moving up
    // to two samples a sample wraps with one subtraction, even at rates below 5 Hz.
    shimmerLength = std::max (2, (int) (bufferSeconds * sampleRate) + 1);

    for (auto& buffer : shimmerBuffers)
        buffer.assign ((size_t) shimmerLength, 0.0f);

    shimmerWritePos = {};
    shimmerReadPos = {};
    shimmerOutput = {};
}
