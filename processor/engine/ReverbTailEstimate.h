#pragma once

#include "processor/engine/ReverbEngineParameters.h"

// How long the reverb keeps sounding once its input stops, worked out from the raw parameter
// values the engine runs on: what the processor reports to hosts as its tail.
//
// The tank is a loop of four delay lines and four allpasses, two of each per half. In each half
// its sound is multiplied by the feedback gain u twice and passes the damping once, so at a
// frequency where the damping's gain is d the loop loses 20·log10(u⁴·d²) dB per trip round both
// halves and needs 60 / (dB lost per trip) trips to fall by 60 dB. The tank's modes there decay
// by that much in the time a trip takes at that frequency: the delay lines' lengths plus each
// allpass's delay there, D·(1 − a²)/(1 − 2a·cos ωD + a²) for length D and coefficient a, plus the
// damping's small lag. The slowest modes are where a trip takes longest and loses least.
//
// The estimate takes both at once: every allpass at its longest delay, D·(1 + a)/(1 − a) (at DC
// and at its resonances), the damping's longest lag and the loss where the damping lets most
// through. With the low band kept whole, as by default, all of these fall at DC, and this is the
// decay time of the tank's slowest mode, which a steady input at DC brings out to the full; it
// outlasts a burst of broadband noise by far: the tail covers any input, not only noise. With the
// low band cut the damping lets most through higher up, where the allpasses' resonances seldom all
// meet (and the tank's modulation, which swings the length of each half's first allpass a few
// samples either way, blurs two of them): there the estimate is a bound that can lie some way
// above the slowest mode. The shimmer's pitch shifter, when it runs, adds the mean lag of its read
// heads to the part it shifts. The decay time then gets a 10 % safety margin.
//
// Before the tank, the input can come out later than it went in: the pre-delay, the reverse
// swell (a chunk of input plays back reversed one chunk later, so until two chunks after the
// input stopped), the grain cloud (grains read the last two seconds of input) and the input
// diffusers' ringing. After it, the chorus layer rings through its feedback and the width stage
// delays a little. Each of these adds its longest time.
//
// In Grain mode with Grain Blend at 100 % the wet output takes none of the tank: it is weighed by
// 1 − blend, exactly 0 there, and nothing of it comes out by another way (the grains read the
// input, not the tank). What still sounds is the reverse swell, the grains and the chorus and
// width stages after them, and only these count; the pre-delay and the input diffusers lead into
// the tank alone. The blend is not smoothed: it takes effect with the next block, so no glide
// keeps the tank audible once the blend is at 100 %. Just below it the tank is still heard,
// however faintly, and counts in full. The tank runs on behind the mute, so whatever it still
// holds is heard again when the blend comes down, and the tail then counts the tank again.
//
// With freeze on the tank holds its sound for ever: the tail is infinite, with the tank muted too,
// since the held sound comes back as soon as the blend comes down. After freeze the held sound
// decays as any other. Short settings report at least shortestSeconds, what hosts were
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
