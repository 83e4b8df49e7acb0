/*
 * Sizes both widener buffers for the longest cross delay and rewinds the write position.
 */
#include "processor/engine/WidthStage.h"

void WidthStage::prepare (double sampleRate)
{
    // At 48 kHz this gives 721 samples, so the longest delay, 720 samples, still fits.
    widthLength = (int) (longestDelaySeconds * sampleRate) + 1;

    for (auto& buffer : widthBuffers)
        buffer.assign ((size_t) widthLength, 0.0f);

    widthWritePos = 0;
}
