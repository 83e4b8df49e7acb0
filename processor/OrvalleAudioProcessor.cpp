#include "processor/OrvalleAudioProcessor.h"

#include "editor/OrvalleAudioProcessorEditor.h"

namespace
{
    const juce::Identifier parametersStateType { "Parameters" };

    juce::ParameterID pid (const char* identifier)   { return { identifier, 0 }; }

    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    void addBool (Layout& layout, const char* id, const char* name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultValue));
    }

    void addChoice (Layout& layout, const char* id, const char* name,
                    const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, choices, defaultIndex));
    }

    void addInt (Layout& layout, const char* id, const char* name,
                 int minValue, int maxValue, int defaultValue, const char* label = "")
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (pid (id), name, minValue, maxValue, defaultValue,
                                                               juce::AudioParameterIntAttributes().withLabel (label)));
    }

    void addFloat (Layout& layout, const char* id, const char* name,
                   float start, float end, float step, float defaultValue,
                   const char* label = "", float skew = 1.0f)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (pid (id), name,
                                                                 juce::NormalisableRange<float> (start, end, step, skew),
                                                                 defaultValue,
                                                                 juce::AudioParameterFloatAttributes().withLabel (label)));
    }

    // The seven equaliser bands: identifiers and host names walked side by side.
    constexpr const char* eqIdentifiers[] { "eq_100", "eq_250", "eq_630", "eq_1k6", "eq_4k", "eq_8k", "eq_16k" };
    constexpr const char* eqNames[]       { "EQ 100Hz", "EQ 250Hz", "EQ 630Hz", "EQ 1.6kHz", "EQ 4kHz", "EQ 8kHz", "EQ 16kHz" };
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout OrvalleAudioProcessor::createParameterLayout()
{
    Layout layout;

    addBool   (layout, "bypass",        "Bypass",          false);
    addBool   (layout, "color",         "Color",           false);
    addChoice (layout, "mode",          "Mode",            { "Space", "Plate", "Grain" }, 0);
    addBool   (layout, "freeze",        "Freeze",          false);
    addBool   (layout, "tempo_sync",    "Tempo Sync",      false);
    addChoice (layout, "sync_rate",     "Sync Rate",       { "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars" }, 3);
    addInt    (layout, "decay",         "Decay",           0, 99, 56);
    addInt    (layout, "size",          "Size",            0, 100, 0, "%");
    addInt    (layout, "mix",           "Mix",             0, 100, 26, "%");
    addInt    (layout, "stereo_drift",  "Glaze",           0, 100, 50, "%");
    addInt    (layout, "predelay",      "Pre-Delay",       0, 100, 0, "%");
    addFloat  (layout, "mode_knob",     "Mode Knob",       0.0f, 100.0f, 0.1f, 79.2f);
    addInt    (layout, "width",         "Width",           0, 100, 100);
    addFloat  (layout, "mod_rate",      "Mod Rate",        0.0f, 100.0f, 0.1f, 69.4f, "%");
    addFloat  (layout, "mod_depth",     "Mod Depth",       0.0f, 100.0f, 0.1f, 18.7f);
    addFloat  (layout, "mod_amount",    "Mod Amount",      0.0f, 100.0f, 0.1f, 76.5f, "%");
    addFloat  (layout, "mod_pan",       "Mod Pan",         0.0f, 100.0f, 0.1f, 73.8f, "%");
    addFloat  (layout, "damp_hf_freq",  "Damp HF Freq",    0.0f, 100.0f, 0.1f, 51.9f);
    addFloat  (layout, "damp_hf_shelf", "Damp HF Shelf",   0.0f, 100.0f, 0.1f, 100.0f);
    addFloat  (layout, "damp_lf_freq",  "Damp LF Freq",    0.0f, 100.0f, 0.1f, 71.3f);
    addFloat  (layout, "damp_lf_mult",  "Damp LF Mult",    0.0f, 100.0f, 0.1f, 100.0f);
    addFloat  (layout, "diff_early",    "Early Diffusion", 0.0f, 100.0f, 0.1f, 100.0f, "%");
    addFloat  (layout, "diff_late",     "Late Diffusion",  0.0f, 100.0f, 0.1f, 100.0f, "%");
    addBool   (layout, "wet_lock",      "Wet Lock",        false);
    addFloat  (layout, "grain_density", "Grain Density",   0.0f, 100.0f, 0.1f, 12.0f);
    addFloat  (layout, "grain_scatter", "Grain Scatter",   0.0f, 100.0f, 0.1f, 63.3f);
    addFloat  (layout, "grain_pitch",   "Grain Pitch",     0.0f, 100.0f, 0.1f, 10.0f);
    addFloat  (layout, "grain_blend",   "Grain Blend",     0.0f, 100.0f, 0.1f, 57.0f);
    addInt    (layout, "damping",       "Damping",         0, 100, 65, "%");
    addInt    (layout, "pitch",         "Pitch",           0, 100, 50);
    addFloat  (layout, "inputGain",     "Input Gain",      -24.0f, 24.0f, 0.1f, 0.0f, "dB");
    addFloat  (layout, "outputGain",    "Output Gain",     -24.0f, 24.0f, 0.1f, 0.0f, "dB");
    addFloat  (layout, "hpFilter",      "HP Filter",       20.0f, 1500.0f, 1.0f, 20.0f, "", 0.3f);
    addFloat  (layout, "lpFilter",      "LP Filter",       500.0f, 20000.0f, 10.0f, 7410.0f, "", 0.3f);

    for (size_t band = 0; band < std::size (eqIdentifiers); ++band)
        addFloat (layout, eqIdentifiers[band], eqNames[band], -12.0f, 12.0f, 0.1f, 0.0f, "dB");

    return layout;
}

//==============================================================================
OrvalleAudioProcessor::OrvalleAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, parametersStateType, createParameterLayout())
{
    for (auto& level : inputPeakLevels)   level.store (0.0f);
    for (auto& level : outputPeakLevels)  level.store (0.0f);

    loadMidiMappings();

    undoManager.setMaxNumberOfStoredUnits (30, 30);

    for (size_t band = 0; band < eqGainValues.size(); ++band)
        eqGainValues[band] = parameters.getRawParameterValue (eqIdentifiers[band]);
}

OrvalleAudioProcessor::~OrvalleAudioProcessor() = default;

//==============================================================================
const juce::String OrvalleAudioProcessor::getName() const   { return "Orvalle"; }

void OrvalleAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    preparedBlockSize = maximumExpectedSamplesPerBlock;
    reverbEngine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void OrvalleAudioProcessor::releaseResources() {}

void OrvalleAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumSamples() == 0)
        return;

    handleMidiControllers (midiMessages);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        reverbEngine.processChannel (buffer.getReadPointer (channel), buffer.getWritePointer (channel),
                                     buffer.getNumSamples(), (float) channel);
}

double OrvalleAudioProcessor::getTailLengthSeconds() const   { return 5.0; }
bool OrvalleAudioProcessor::acceptsMidi() const              { return true; }
bool OrvalleAudioProcessor::producesMidi() const             { return false; }

juce::AudioProcessorEditor* OrvalleAudioProcessor::createEditor()
{
    return new OrvalleAudioProcessorEditor (*this);
}

bool OrvalleAudioProcessor::hasEditor() const                { return true; }
int OrvalleAudioProcessor::getNumPrograms()                  { return 1; }
int OrvalleAudioProcessor::getCurrentProgram()               { return 0; }
void OrvalleAudioProcessor::setCurrentProgram (int)          {}

// VST3 hosts and validators expect the one program to carry a name.
const juce::String OrvalleAudioProcessor::getProgramName (int)   { return "Default"; }

void OrvalleAudioProcessor::changeProgramName (int, const juce::String&) {}

bool OrvalleAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void OrvalleAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> OrvalleAudioProcessor::parseStateBlock (const void* data, int sizeInBytes,
                                                                          const juce::Identifier& stateType)
{
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength <= 0)
        return {};

    const auto textLength = juce::jmin (storedLength, sizeInBytes - headerSize);
    auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + headerSize, textLength));

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    return xml;
}

void OrvalleAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = parseStateBlock (data, sizeInBytes, parameters.state.getType());

    if (xml == nullptr)
        return;

    // The tree reconnects every parameter to its "PARAM" child; a parameter whose child or
    // "value" is missing takes its default.
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

//==============================================================================
// MIDI controller mappings
juce::File OrvalleAudioProcessor::getMidiMappingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Tarnwick").getChildFile ("Presets").getChildFile ("Orvalle")
               .getChildFile ("MidiMappings.xml");
}

void OrvalleAudioProcessor::loadMidiMappings() {}

void OrvalleAudioProcessor::saveMidiMappings() {}

void OrvalleAudioProcessor::handleMidiControllers (const juce::MidiBuffer&) {}

void OrvalleAudioProcessor::applyLearnedController (const juce::String&, const std::function<void (int)>&, int) {}
