#pragma once

#include <juce_graphics/juce_graphics.h>

// Art direction for every picture the generator draws.
//
// One dark, modern studio look: matte blue-black panels (0xff1a1a2a) lit from above, so every
// raised part has a lighter top edge and a soft shadow below, and every recess a dark top edge and
// a faint highlight below. Colour is kept for meaning only: the accent blue (0xff4466ff) marks a
// value or an active state, and the three mode colours (Space 0xffee8833, Plate 0xff00ccaa,
// Grain 0xffaa44ff) mark the reverb mode. Lit states glow in their colour; unlit states stay dark
// and matte, so on and off read apart at a glance even at the smallest window size.
//
// The pictures carry no control captions: the window draws those itself. The background only
// prints the two meter legends and the product's word mark.
namespace ArtPalette
{
    // Surfaces
    inline const juce::Colour backdropTop      { 0xff12121d };
    inline const juce::Colour backdropBottom   { 0xff08080f };
    inline const juce::Colour panel            { 0xff1a1a2a };
    inline const juce::Colour panelTop         { 0xff202032 };
    inline const juce::Colour panelBottom      { 0xff151522 };
    inline const juce::Colour recess           { 0xff0b0b13 };
    inline const juce::Colour recessDeep       { 0xff05050a };
    inline const juce::Colour edgeDark         { 0xff040408 };
    inline const juce::Colour edgeLight        { 0x16ffffff };
    inline const juce::Colour legend           { 0x66ffffff };
    inline const juce::Colour tick             { 0x38ffffff };

    // Meaning
    inline const juce::Colour accent           { 0xff4466ff };
    inline const juce::Colour accentBright     { 0xff8ea0ff };
    inline const juce::Colour space            { 0xffee8833 };
    inline const juce::Colour plate            { 0xff00ccaa };
    inline const juce::Colour grain            { 0xffaa44ff };

    // Knob metal
    inline const juce::Colour metalTop         { 0xff34344a };
    inline const juce::Colour metalBottom      { 0xff0c0c14 };
    inline const juce::Colour faceTop          { 0xff2a2a3d };
    inline const juce::Colour faceBottom       { 0xff161622 };
    inline const juce::Colour pointer          { 0xfff2f4ff };
}
