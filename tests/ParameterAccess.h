#pragma once

#include "processor/OrvalleAudioProcessor.h"

#include <map>

// Reading and setting a processor's parameters by identifier in raw (denormalised) units, as the
// state, preset and MIDI tests compare them.
namespace ParameterAccess
{
    inline float rawValue (OrvalleAudioProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    // Sets the value through the host-facing parameter, as a host or the editor would.
    inline void setRaw (OrvalleAudioProcessor& processor, const char* id, float raw)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
    }

    // Every parameter's raw value, by identifier.
    inline std::map<juce::String, float> allRawValues (OrvalleAudioProcessor& processor)
    {
        std::map<juce::String, float> values;

        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->paramID] = rawValue (processor, ranged->paramID.toRawUTF8());

        return values;
    }
}
