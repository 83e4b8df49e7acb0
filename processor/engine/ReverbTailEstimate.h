#pragma once

#include "processor/engine/ReverbEngineParameters.h"

// How long the reverb keeps sounding once its input stops, worked out from the raw parameter
// values the engine runs on: what the processor reports to hosts as its tail.
//
// The tank is a loop of four delay lines and four allpasses, two of each per half. In each half
// its sound is multiplied by the feedback gain u twice and passes the damping once, so the band
// that the damping lets through best (gain d there; 1 unless the low band is cut as well as the
// highs) loses 20·log10(u⁴·d²) dB per trip round both halves and needs 60 / (dB lost per trip)
// trips to fall by 60 dB. That band is often the bass, which outlasts a burst of broadband noise
// by a quarter or more: the tail covers any input, not only noise.
//
// A trip takes the delay lines' lengths plus the allpasses' delay. An allpass passes some
// frequencies late and some early, and the tank holds more of its sound where it lingers, so
// each allpass counts with its group delay averaged over frequency weighted by itself:
// D·(1 + a²)/(1 − a²) for length D and coefficient a. The shimmer's pitch shifter, when it runs,
// adds the mean lag of its read heads to the part it shifts. The decay time then gets a 10 %
// safety margin.
//
// Before the tank, the input can come out later than it went in: the pre-delay, the reverse
// swell (a chunk of input plays back reversed one chunk later, so until two chunks after the
// input stopped), the grain cloud (grains read the last two seconds of input) and the input
// diffusers' ringing. After it, the chorus layer rings through its feedback and the width stage
// delays a little. Each of these adds its longest time.
//
// With freeze on the tank holds its sound for ever: the tail is infinite. After freeze the held
// sound decays as any other. Short settings report at least shortestSeconds, what hosts were
// always told.
//
// Cheap, lock-free and allocation-free: a host may ask on any thread, the audio thread included.
class ReverbTailEstimate
{
public:
    // No tail shorter than this is reported.
    static constexpr double shortestSeconds = 5.0;

    // Factor on the tank's 60 dB decay time.
    static constexpr double decayMargin = 1.1;

    // The tail in seconds for these raw values (the engine's tempo in parameters.hostBpm) at this
    // sample rate; infinity while freeze is on.
    static double seconds (const ReverbEngineParameters& parameters, double sampleRate) noexcept;
};
