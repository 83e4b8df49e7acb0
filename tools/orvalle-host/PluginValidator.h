#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <ostream>

class HostedPlugin;

// The validation battery of the validate command: loads the built plug-in from its bundle
// through JUCE's VST3 hosting, as a host does, and puts it through what hosts do in long
// sessions: loading and unloading, many instances on their own threads, every usual sample rate
// and block size, parameter sweeps and automation in every mode, state saved and restored, the
// editor opened and closed while audio runs, bypass, the reported tail and MIDI controllers.
//
// Throughout, every block (with controller messages too, after the first such block on each
// thread) is processed with the harness's allocation and lock counters armed on its audio thread
// (tests/AllocationCounter.h, LockCounter.h), which count apart what happens while the
// processor's own block step (OrvalleAudioProcessor::processBlock, found by its symbol in the
// plug-in) is on the call stack. The battery ends with the verdict on that step: no heap
// allocation, no release and no lock wait; the rest of the host's callback (JUCE's VST3 hosting
// in the harness and JUCE's VST3 wrapper in the plug-in) is reported.
class PluginValidator
{
public:
    // With a filter, only the checks whose names contain it run (the real-time verdict then
    // covers their blocks alone).
    PluginValidator (const juce::File& bundle, juce::int64 seed, const juce::String& filter = {});
    ~PluginValidator();

    // Runs every check on the message thread, printing one line per check as it finishes
    // ("PASS name" or "FAIL name" with what failed), then the real-time figures and the total
    // time. Returns true when every check passed.
    bool run (std::ostream& out);

private:
    class Findings;         // what one check found, filled from any thread
    class RealTimeTally;    // what the counters saw on the audio threads

    using Check = void (PluginValidator::*) (Findings&);

    void checkCountersSeeInsideThePlugIn (Findings&);
    void checkLoadAndUnload (Findings&);
    void checkManyInstancesOnTheirOwnThreads (Findings&);
    void checkSampleRatesAndBlockSizes (Findings&);
    void checkParameterSweepsInEveryMode (Findings&);
    void checkAutomationInEveryMode (Findings&);
    void checkOutputFallsWithinTheReportedTail (Findings&);
    void checkStateRoundTrip (Findings&);
    void checkBadStateBlocks (Findings&);
    void checkEditorWhileAudioRuns (Findings&);
    void checkBypassDuringPlayback (Findings&);
    void checkReportedTailFollowsTheSettings (Findings&);
    void checkMidiControllers (Findings&);

    std::unique_ptr<HostedPlugin> load();

    // Processes one block on the calling thread as a host's audio callback does, with the
    // counters armed, and adds it to the tally; the first block with MIDI on a thread is only
    // processed (it sets up that thread, see the definition).
    void processBlock (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block,
                       juce::MidiBuffer& midi, bool hostBypassed = false);

    // Runs `input` through the prepared plug-in on the calling thread in blocks of the sizes
    // `nextBlockSize` returns (at most maximumBlockSize), calling `beforeBlock` with the block's
    // start sample before each block (automation); returns the output.
    juce::AudioBuffer<float> stream (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                     int maximumBlockSize, const std::function<int()>& nextBlockSize,
                                     const std::function<void (int)>& beforeBlock = {});

    // stream() in fixed blocks, on a thread of its own (the audio thread), waiting for it.
    juce::AudioBuffer<float> streamOnAudioThread (juce::AudioPluginInstance& plugin,
                                                  const juce::AudioBuffer<float>& input, int blockSize,
                                                  const std::function<void (int)>& beforeBlock = {});

    juce::File bundle;
    juce::int64 seed;
    juce::String filter;
    std::unique_ptr<juce::PluginDescription> description;   // found on the first load
    std::unique_ptr<RealTimeTally> tally;

    JUCE_DECLARE_NON_COPYABLE (PluginValidator)
};
