#include <juce_audio_processors/juce_audio_processors.h>

int main (int, char**)
{
    juce::ScopedJuceInitialiser_GUI init;
    return 0;
}
