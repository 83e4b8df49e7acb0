#include "processor/OrvalleAudioProcessor.h"

// The entry point every JUCE plug-in wrapper calls to create one instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvalleAudioProcessor();
}
