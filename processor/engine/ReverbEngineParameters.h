#pragma once

// One block's worth of what drives the reverb engine: the raw parameter values as the parameter
// tree holds them (switches 0 or 1, choice indices, amounts 0 to 100, "decay" 0 to 99), the host
// tempo and whether the block step made a dry copy. A plain value, so the engine can be driven
// without the processor. The initial values are the parameters' defaults.
struct ReverbEngineParameters
{
    float bypass        = 0.0f;
    float color         = 0.0f;
    float mode          = 0.0f;
    float freeze        = 0.0f;
    float tempoSync     = 0.0f;
    float syncRate      = 3.0f;
    float decay         = 56.0f;
    float size          = 0.0f;
    float mix           = 26.0f;
    float wetLock       = 0.0f;
    float stereoDrift   = 50.0f;
    float predelay      = 0.0f;
    float modeKnob      = 79.2f;
    float width         = 100.0f;
    float damping       = 65.0f;
    float pitch         = 50.0f;
    float modRate       = 69.4f;
    float modDepth      = 18.7f;
    float modAmount     = 76.5f;
    float modPan        = 73.8f;
    float dampHfFreq    = 51.9f;
    float dampHfShelf   = 100.0f;
    float dampLfFreq    = 71.3f;
    float dampLfMult    = 100.0f;
    float diffEarly     = 100.0f;
    float diffLate      = 100.0f;
    float grainDensity  = 12.0f;
    float grainScatter  = 63.3f;
    float grainPitch    = 10.0f;
    float grainBlend    = 57.0f;

    double hostBpm      = 120.0;   // 120 when the host gives no tempo
    bool dryCopyMade    = false;   // a cut filter is active and the block is not bypassed
};
