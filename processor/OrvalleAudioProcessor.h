#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "processor/store/ProcessorPresetManager.h"
#include "processor/engine/ReverbEngine.h"

// The plug-in instance a host creates: buses, the 41 parameters in their tree, the undo history,
// the reverb engine with the cut filters and equaliser behind it, the MIDI-controller mappings
// and the state block kept in the host's project.
class OrvalleAudioProcessor : public juce::AudioProcessor
{
public:
    OrvalleAudioProcessor();
    ~OrvalleAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Checks a state block the way setStateInformation does (header, length, strict UTF-8 text
    // of plain XML that XmlDepthGuard accepts, root tag) and returns its root element, or nullptr
    // when the block must be ignored. The preset manager validates preset files with it too.
    static std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes,
                                                              const juce::Identifier& stateType);

    // MIDI controller mappings
    static juce::File getMidiMappingsFile();

    // Rewrites the mappings file from parameterToController. The file is read again first: when
    // it holds a mappings document, the maps become what it holds with this instance's own learns
    // and removals that have not been written yet applied on top, so mappings other instances
    // wrote meanwhile are kept; a SharedFileLock keeps other processes from changing the file
    // between that read and the replace. A file that is there but cannot be read or parsed is
    // not written over; the changes then stay in memory until a later write. Takes
    // midiMappingLock only to swap the maps and to build the file's content, and writes after
    // releasing it, so call it without holding the lock: the audio thread must never wait for
    // the disk.
    void saveMidiMappings();

    // Removes the parameter's mapping, if it has one, and rewrites the mappings file
    // (message thread).
    void removeMidiMapping (const juce::String& parameterID);

    // Completes a MIDI learn on the message thread: moves the parameter onto the controller,
    // rewrites the mappings file and then calls the callback with the controller number.
    void applyLearnedController (const juce::String& parameterID,
                                 const std::function<void (int)>& callback,
                                 int controllerNumber);

    //==============================================================================
    std::array<std::atomic<float>, 2> inputPeakLevels;
    std::array<std::atomic<float>, 2> outputPeakLevels;

    std::map<juce::String, int> parameterToController;
    std::map<int, std::vector<juce::String>> controllerToParameters;
    std::atomic<bool> midiLearnActive { false };
    juce::String midiLearnParameterID;
    std::function<void (int)> onMidiLearned;
    juce::CriticalSection midiMappingLock;

private:
    void loadMidiMappings();

    // A learn (the parameter onto the controller) or a removal (removed), applied to the maps
    // under the lock, remembered until the file holds it, and written (message thread).
    struct MidiMappingChange
    {
        static constexpr int removed = -1;

        juce::String parameterID;
        int controllerNumber;
    };

    void changeMidiMapping (const juce::String& parameterID, int controllerNumber);

    // The changes not yet in the file, one per parameter, oldest first (message thread only).
    std::vector<MidiMappingChange> unsavedMidiMappingChanges;

    void handleMidiControllers (const juce::MidiBuffer& midiMessages);

    // Up to `capacity` parameters of one controller's list, from list position firstIndex on,
    // held where the audio thread can take them without allocating. Identifiers that name no
    // parameter are left out; a parameter the list names twice is there twice. The capacity
    // exceeds the 41 parameters, so a list needs more than one batch only when it repeats itself
    // or names many identifiers that are no parameters.
    struct MappedParameterBatch
    {
        static constexpr size_t capacity = 64;

        std::array<juce::RangedAudioParameter*, capacity> parameters {};
        size_t size = 0;
        bool controllerIsMapped = false;   // the controller has a list at all
        bool hasMore = false;              // the list goes on past this batch
    };

    // Takes midiMappingLock only while it reads the controller's list.
    MappedParameterBatch collectMappedParameters (int controllerNumber, size_t firstIndex) const;
    void driveControllerOneFallback (float value);
    void postLearnCompletion (juce::String parameterID, int controllerNumber);
    std::unique_ptr<juce::XmlElement> createMidiMappingsXml() const;

    // Queued learn completions hold this and do nothing once the destructor has cleared it.
    // Made in the constructor, so the audio thread only ever copies it.
    using LivenessToken = std::shared_ptr<std::atomic<OrvalleAudioProcessor*>>;
    LivenessToken learnCompletionTarget;

    // The tempo the engine last ran at and the rate it is prepared for, where getTailLengthSeconds
    // can read them from any thread.
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<double> engineSampleRate { 44100.0 };
    double currentSampleRate = 44100.0;

    ReverbEngine reverbEngine;

    std::array<juce::dsp::IIR::Filter<float>, 2> highPassFilters;
    std::array<juce::dsp::IIR::Filter<float>, 2> lowPassFilters;
    float smoothedHighPassHz = 20.0f;
    float smoothedLowPassHz = 20000.0f;
    juce::AudioBuffer<float> dryCopyBuffer;
    std::array<std::array<juce::dsp::IIR::Filter<float>, 7>, 2> eqFilters;
    std::array<float, 7> lastEqGainDb {};
    int preparedBlockSize = 0;
    std::array<std::atomic<float>*, 7> eqGainValues {};

    // The raw values of every parameter the block step and the engine update read, looked up by
    // identifier once at the end of construction.
    struct RawParameterValues
    {
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* color = nullptr;
        std::atomic<float>* mode = nullptr;
        std::atomic<float>* freeze = nullptr;
        std::atomic<float>* tempoSync = nullptr;
        std::atomic<float>* syncRate = nullptr;
        std::atomic<float>* decay = nullptr;
        std::atomic<float>* size = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* wetLock = nullptr;
        std::atomic<float>* stereoDrift = nullptr;
        std::atomic<float>* predelay = nullptr;
        std::atomic<float>* modeKnob = nullptr;
        std::atomic<float>* width = nullptr;
        std::atomic<float>* damping = nullptr;
        std::atomic<float>* pitch = nullptr;
        std::atomic<float>* modRate = nullptr;
        std::atomic<float>* modDepth = nullptr;
        std::atomic<float>* modAmount = nullptr;
        std::atomic<float>* modPan = nullptr;
        std::atomic<float>* inputGain = nullptr;
        std::atomic<float>* outputGain = nullptr;
        std::atomic<float>* hpFilter = nullptr;
        std::atomic<float>* lpFilter = nullptr;
        std::atomic<float>* dampHfFreq = nullptr;
        std::atomic<float>* dampHfShelf = nullptr;
        std::atomic<float>* dampLfFreq = nullptr;
        std::atomic<float>* dampLfMult = nullptr;
        std::atomic<float>* diffEarly = nullptr;
        std::atomic<float>* diffLate = nullptr;
        std::atomic<float>* grainDensity = nullptr;
        std::atomic<float>* grainScatter = nullptr;
        std::atomic<float>* grainPitch = nullptr;
        std::atomic<float>* grainBlend = nullptr;
    };

    // Per-block processing helpers (the block step itself is processBlock).
    void cacheRawParameterValues();
    ReverbEngineParameters readEngineParameters() const noexcept;
    void setUpFiltersForSampleRate();
    void tuneCutFilters();
    // Rebuilds or clears the equaliser bands whose gain has moved and lists, in order, the bands
    // that run this block; returns how many.
    size_t updateEqualiserBands (std::array<size_t, 7>& bandsToRun);

    RawParameterValues rawValues;

    // Corners the cut filters' coefficients were last computed for; -1 until the first block.
    float highPassCoefficientHz = -1.0f;
    float lowPassCoefficientHz = -1.0f;

public:
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    ProcessorPresetManager presetManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvalleAudioProcessor)
};
