/*
 * Runs a battery of checks on one plug-in bundle. Each check loads fresh instances through
 * HostedPlugin, drives them the way a host's audio, message and automation threads would, and
 * records failures and notes in a Findings object, which run() prints per check. Every block that
 * goes through processBlock() arms the allocation and lock counters around the plug-in's call and
 * adds the counts to the shared RealTimeTally, and run() judges that tally once all checks are
 * done. The watched code ranges are set only by the first check, so the processor's own counts
 * stay zero when a filter leaves that check out. Saved states pass through the host's XML wrapping
 * on their way to the plug-in's own parameter tree.
 */
#include "tools/orvalle-host/PluginValidator.h"

#include "tests/AllocationCounter.h"
#include "tests/StateBlockFindings.h"
#include "tools/orvalle-host/EditorWindow.h"
#include "tools/orvalle-host/HostedPlugin.h"
#include "tools/orvalle-host/LockCounter.h"
#include "tools/orvalle-host/OfflineRenderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <link.h>

namespace
{
    // Parameters with an index below this belong to the plug-in; loops over them leave the
    // wrapper's extra parameters after them alone.
    constexpr int numPluginParameters = 41;          // the plug-in's own, ahead of the wrapper's
    constexpr float noiseAmplitude = 0.5f;

    // The rates and block sizes swept by two checks, from single-sample blocks up to 4096.
    const double sampleRates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int blockSizes[] { 1, 16, 64, 512, 2048, 4096 };
    const char* const modeNames[] { "Space", "Plate", "Grain" };

    // Noise is generated at 48000 Hz whatever rate a check runs at; the rate only matters for a
    // sine, so the samples are the same at every rate.
    juce::AudioBuffer<float> noise (int numSamples, juce::int64 seed, int channels = 2)
    {
        return OfflineRenderer::generate (OfflineRenderer::Signal::noise, channels, numSamples, 48000.0,
                                          0.0, noiseAmplitude, seed);
    }

    // Input followed by silence.
    juce::AudioBuffer<float> withSilenceAfter (const juce::AudioBuffer<float>& input, int silentSamples)
    {
        // Every channel keeps the input's samples and is silent after them: 100 frames with 50
        // silent ones added give 150.
        juce::AudioBuffer<float> result (input.getNumChannels(), input.getNumSamples() + silentSamples);
        result.clear();

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            result.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

        return result;
    }

    // Samples start to start + length of every channel, without a copy.
    juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& audio, int start, int length)
    {
        // The read pointers are cast to writable ones for the buffer constructor, and the slices
        // are only read. The buffer refers to the audio's memory, so the audio must outlive it.
        return { const_cast<float* const*> (audio.getArrayOfReadPointers()), audio.getNumChannels(), start, length };
    }

    int countNonFinite (const juce::AudioBuffer<float>& audio)
    {
        int count = 0;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (channel, i)))
                    ++count;

        return count;
    }

    // start and length are clamped into the buffer, so a window past the end gives 0, and a window
    // of 4800 from frame 9600 of a 14400-frame buffer reads its last 4800 frames.
    float peak (const juce::AudioBuffer<float>& audio, int start, int length)
    {
        float result = 0.0f;
        start = juce::jlimit (0, audio.getNumSamples(), start);
        length = juce::jlimit (0, audio.getNumSamples() - start, length);

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            result = juce::jmax (result, audio.getMagnitude (channel, start, length));

        return result;
    }

    // The first sample where two renders differ, or -1.
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Buffers of different shape count as differing at sample 0, so isIdentical is false for
        // them.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return 0;

        // Samples are compared bit by bit with memcmp, so a NaN matches itself and 0.0 differs
        // from -0.0. The outer loop runs over time, so the earliest differing frame is found
        // whatever the channel.
        for (int i = 0; i < a.getNumSamples(); ++i)
            for (int channel = 0; channel < a.getNumChannels(); ++channel)
                if (std::memcmp (a.getReadPointer (channel, i), b.getReadPointer (channel, i), sizeof (float)) != 0)
                    return i;

        return -1;
    }

    bool isIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return firstDifference (a, b) < 0;
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, int index)
    {
        // getUnchecked does no bounds check; callers pass indices below numPluginParameters or one
        // the plug-in itself reported.
        return *plugin.getParameters().getUnchecked (index);
    }

    // The plug-in's own parameters by host name; the plug-in's come first, so its "Bypass" wins
    // over the wrapper's.
    juce::AudioProcessorParameter& parameter (HostedPlugin& plugin, const char* name)
    {
        return plugin.findParameter (name);
    }

    void setChoice (juce::AudioProcessorParameter& choice, int index)
    {
        // A choice with n steps maps index i to i / (n - 1), so three modes give 0, 0.5 and 1;
        // jmax keeps a step count of 1 or less from dividing by zero.
        HostedPlugin::setParameter (choice, (float) index / (float) juce::jmax (1, choice.getNumSteps() - 1));
    }

    // The plug-in's own state block inside the host's: the VST3 component's state, which the
    // plug-in's wrapper writes as the processor's block followed by its private data.
    juce::MemoryBlock readComponentState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        // The host wraps the plug-in's state as XML; when that does not parse or has no IComponent
        // child, the block returned is empty.
        plugin.getStateInformation (hostState);

        juce::MemoryBlock block;

        if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = head->getChildByName ("IComponent"))
                block.fromBase64Encoding (component->getAllSubText());

        return block;
    }

    // The processor's parameter tree as its state block holds it; empty when there is none.
    juce::String readProcessorState (juce::AudioPluginInstance& plugin)
    {
        const auto block = readComponentState (plugin);

        // getXmlFromBinary reads the processor's XML from the start of the block; the private data
        // after it is not read.
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
            return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        return {};
    }

    // One raw (denormalised) parameter value as the processor's state block holds it.
    std::optional<double> readRawValue (juce::AudioPluginInstance& plugin, const juce::String& identifier)
    {
        const auto block = readComponentState (plugin);

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                if (param->getStringAttribute ("id") == identifier && param->hasAttribute ("value"))
                    return param->getDoubleAttribute ("value");

        return std::nullopt;
    }

    // A plug-in state block as the host hands it over: the component's state in the host's own
    // wrapping, so that the block reaches the plug-in's state restore as it is.
    juce::MemoryBlock wrapForHost (const juce::MemoryBlock& componentState)
    {
        // The element names match what readComponentState looks for, so a block wrapped here reads
        // back unchanged.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (state, result);
        return result;
    }

    juce::StringArray describeParameterValues (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray values;

        // Normalised values as text with six decimals, so two lists compare equal when every value
        // agrees to that precision.
        for (int i = 0; i < numPluginParameters; ++i)
            values.add (juce::String (parameter (plugin, i).getValue(), 6));

        return values;
    }

    // Where the plug-in's code is: the executable segments of its shared object, found among the
    // loaded objects by the bundle's path.
    std::pair<const void*, const void*> findPluginCode (const juce::File& bundle)
    {
        struct Search
        {
            // The trailing slash makes only objects inside the bundle's folder match, not a
            // sibling whose name begins the same way.
            std::string bundlePath;
            std::uintptr_t begin = 0, end = 0;
        } search { bundle.getFullPathName().toStdString() + "/", 0, 0 };

        // dl_iterate_phdr calls the lambda once per loaded object until it returns non-zero, so
        // returning 1 stops after the first object inside the bundle.
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* context)
        {
            auto& s = *static_cast<Search*> (context);

            if (info->dlpi_name == nullptr || std::strncmp (info->dlpi_name, s.bundlePath.c_str(), s.bundlePath.size()) != 0)
                return 0;

            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& header = info->dlpi_phdr[i];

                // Only loadable, executable segments count. The range runs from the lowest start
                // to the highest end, so any gaps between segments fall inside it.
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
                {
                    // dlpi_addr is the object's load offset; adding the segment's virtual address
                    // gives the segment's place in memory.
                    const auto begin = info->dlpi_addr + header.p_vaddr;
                    const auto end = begin + header.p_memsz;
                    s.begin = s.begin == 0 ? begin : juce::jmin (s.begin, (std::uintptr_t) begin);
                    s.end = juce::jmax (s.end, (std::uintptr_t) end);
                }
            }

            return 1;
        }, &search);

        // Both ends stay null when no object matched, which the first check reports.
        return { reinterpret_cast<const void*> (search.begin), reinterpret_cast<const void*> (search.end) };
    }

    // Prepares the plug-in as a host does when the rate, the block size or the channels change:
    // stopped first (a VST3 plug-in takes a new layout only while inactive), then started again.
    void prepare (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize)
    {
        // Released first even when the plug-in was never prepared, so every prepare here is a
        // restart.
        plugin.releaseResources();
        OfflineRenderer::prepare (plugin, channels, sampleRate, blockSize);
    }

    // OrvalleAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
    constexpr const char* blockStepSymbol = "_ZN21OrvalleAudioProcessor12processBlockERN4juce11AudioBufferIfEERNS0_10MidiBufferE";

    // OrvalleAudioProcessor::getStateInformation (juce::MemoryBlock&)
    constexpr const char* saveStateSymbol = "_ZN21OrvalleAudioProcessor19getStateInformationERN4juce11MemoryBlockE";

    // The code of one of the plug-in's exported functions, from its symbol.
    std::pair<const void*, const void*> findFunction (const juce::File& bundle, const char* symbol)
    {
        // The shared object's path inside the bundle is built from the bundle's name, for the
        // x86_64-linux folder only.
        const auto library = bundle.getChildFile ("Contents").getChildFile ("x86_64-linux")
                                   .getChildFile (bundle.getFileNameWithoutExtension() + ".so");

        // Already loaded by the host: this only takes another reference to it.
        auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

        // Null when no object is loaded under that path, which gives an empty range.
        if (handle == nullptr)
            return {};

        const void* begin = nullptr;
        const void* end = nullptr;

        // dladdr1 with RTLD_DL_SYMENT returns the symbol's table entry, whose st_size is the
        // function's length in bytes; a zero size leaves the range empty.
        if (auto* address = dlsym (handle, symbol))
        {
            Dl_info info;
            const ElfW (Sym)* entry = nullptr;

            if (dladdr1 (address, &info, (void**) &entry, RTLD_DL_SYMENT) != 0 && entry != nullptr && entry->st_size > 0)
            {
                begin = address;
                end = static_cast<const char*> (address) + entry->st_size;
            }
        }

        // Drops the extra reference taken by dlopen; the host's own reference keeps the code
        // loaded, so the addresses stay valid.
        dlclose (handle);
        return { begin, end };
    }

    // Runs the message loop for a while, as a host's message thread does between callbacks.
    void pumpMessages (int milliseconds)
    {
        // Runs the message loop on the calling thread for at most that many milliseconds.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}

//==============================================================================
class PluginValidator::Findings
{
public:
    // Records a failure unless the condition holds. Safe to call from any thread.
    bool require (bool condition, const juce::String& failure)
    {
        // Failures past the first eight are only counted, so a check that fails in every block
        // does not flood the report.
        if (! condition)
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (failures.size() < maximumReported)
                failures.add (failure);
            else
                ++unreported;
        }

        // Returns the condition, so a caller can skip the steps that depend on it.
        return condition;
    }

    void note (const juce::String& text)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        notes.add (text);
    }

    // Only failures decide passing; notes never do.
    bool hasPassed() const   { return failures.isEmpty(); }

    juce::String describe() const
    {
        juce::StringArray lines;

        for (const auto& failure : failures)
            lines.add ("      - " + failure);

        if (unreported > 0)
            lines.add ("      - and " + juce::String (unreported) + " more");

        for (const auto& text : notes)
            lines.add ("      " + text);

        return lines.joinIntoString ("\n");
    }

private:
    static constexpr int maximumReported = 8;
    std::mutex mutex;
    juce::StringArray failures, notes;
    int unreported = 0;
};

//==============================================================================
class PluginValidator::RealTimeTally
{
public:
    // The counts taken on one thread around one plug-in call; the processor fields are the subset
    // made while the watched range was on the stack.
    struct Block
    {
        size_t allocations = 0, releases = 0, acquisitions = 0, waits = 0;
        size_t processorAllocations = 0, processorReleases = 0, processorAcquisitions = 0, processorWaits = 0;
        int numSamples = 0;
        bool carriesMidi = false;
    };

    // Called from several audio threads at once (eight in the instances check), so the totals are
    // atomics and only the offender list takes the mutex.
    void add (const Block& block)
    {
        ++blocks;
        midiBlocks += block.carriesMidi ? 1 : 0;
        samples += (size_t) juce::jmax (0, block.numSamples);
        allocations += block.allocations;
        releases += block.releases;
        acquisitions += block.acquisitions;
        waits += block.waits;
        processorAllocations += block.processorAllocations;
        processorReleases += block.processorReleases;
        processorAcquisitions += block.processorAcquisitions;
        processorWaits += block.processorWaits;

        // Only the processor's own allocations, releases and waits mark an offender, not
        // uncontended acquisitions; at most eight offenders are described.
        if (block.processorAllocations + block.processorReleases + block.processorWaits > 0)
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (offenders.size() < 8)
                offenders.add (juce::String (context.load()) + ", block " + juce::String (blocksInContext.load())
                               + " of " + juce::String (block.numSamples) + " samples"
                               + (block.carriesMidi ? " with MIDI" : "") + ": "
                               + juce::String ((int) block.processorAllocations) + " allocations and "
                               + juce::String ((int) block.processorReleases) + " releases and "
                               + juce::String ((int) block.processorWaits) + " lock waits in the processor's block step");
        }

        // Incremented after the offender line reads it, so the first block of a check is reported
        // as block 0.
        ++blocksInContext;
    }

    // The check whose blocks are being counted, for the report of offending blocks.
    void setContext (const char* name)   { context = name; blocksInContext = 0; }

    // Read by run() only after every check's threads have joined, so the sums are complete.
    std::atomic<size_t> blocks { 0 }, midiBlocks { 0 }, samples { 0 }, allocations { 0 }, releases { 0 }, acquisitions { 0 }, waits { 0 },
                        processorAllocations { 0 }, processorReleases { 0 }, processorAcquisitions { 0 }, processorWaits { 0 };

    std::mutex mutex;
    juce::StringArray offenders;

private:
    // Points at the name strings in run()'s table of checks, which are string literals and live
    // for the whole run.
    std::atomic<const char*> context { "" };
    std::atomic<int> blocksInContext { 0 };
};

//==============================================================================
PluginValidator::PluginValidator (const juce::File& bundleToValidate, juce::int64 randomSeed, const juce::String& checkFilter)
    : bundle (bundleToValidate), seed (randomSeed), filter (checkFilter), tally (std::make_unique<RealTimeTally>())
{
}

// Defined here, where RealTimeTally is a complete type, so its unique_ptr can delete it.
PluginValidator::~PluginValidator() = default;

// The description is read from the bundle once and reused; every call creates a new instance from
// it.
std::unique_ptr<HostedPlugin> PluginValidator::load()
{
    if (description == nullptr)
        description = std::make_unique<juce::PluginDescription> (HostedPlugin::describe (bundle));

    return std::make_unique<HostedPlugin> (*description);
}

bool PluginValidator::run (std::ostream& out)
{
    // Check is a pointer to a member function taking Findings, called on this object below.
    struct Entry { const char* name; Check check; };

    const Entry checks[] {
        { "counters see allocations and locks inside the plug-in",        &PluginValidator::checkCountersSeeInsideThePlugIn },
        { "load and unload 20 times",                                       &PluginValidator::checkLoadAndUnload },
        { "8 instances at once, each processing on its own thread",        &PluginValidator::checkManyInstancesOnTheirOwnThreads },
        { "every sample rate and block size, and block sizes varying within a run", &PluginValidator::checkSampleRatesAndBlockSizes },
        { "every parameter swept over its range in every mode",            &PluginValidator::checkParameterSweepsInEveryMode },
        { "automation inside a run in every mode",                         &PluginValidator::checkAutomationInEveryMode },
        { "the output falls 60 dB below its peak within the reported tail", &PluginValidator::checkOutputFallsWithinTheReportedTail },
        { "state restored into a fresh instance renders the same",         &PluginValidator::checkStateRoundTrip },
        { "garbage, truncated, empty and damaged state blocks change nothing", &PluginValidator::checkBadStateBlocks },
        { "editor opened and closed 20 times while audio and automation run, resized to its limits", &PluginValidator::checkEditorWhileAudioRuns },
        { "bypass on and off during playback",                              &PluginValidator::checkBypassDuringPlayback },
        { "tail length reported follows the settings, endless while frozen", &PluginValidator::checkReportedTailFollowsTheSettings },
        { "MIDI CC messages drive mapped parameters",                       &PluginValidator::checkMidiControllers },
    };

    const auto start = std::chrono::steady_clock::now();
    out << "Validating " << bundle.getFullPathName() << " (seed " << seed << ")\n" << std::flush;

    int failed = 0;

    for (const auto& entry : checks)
    {
        // The filter is split at "|", and a check runs when any part occurs in its name, ignoring
        // case; an empty filter runs them all. For example, "state|midi" runs the two checks with
        // "state" in their names and the MIDI one.
        const auto wanted = juce::StringArray::fromTokens (filter, "|", {});

        if (! wanted.isEmpty() && std::none_of (wanted.begin(), wanted.end(),
                                                [&] (const juce::String& part) { return juce::String (entry.name).containsIgnoreCase (part); }))
            continue;

        // Fresh findings for each check, so failures do not carry from one check to the next,
        // while the tally spans them all.
        Findings findings;
        const auto checkStart = std::chrono::steady_clock::now();
        // Names the blocks counted from here on, for the offender lines.
        tally->setContext (entry.name);

        try
        {
            (this->*entry.check) (findings);
        }
        catch (const std::exception& error)
        {
            // An exception ends only the check that threw; it counts as a failure and the battery
            // goes on.
            findings.require (false, juce::String ("stopped: ") + error.what());
        }

        if (! findings.hasPassed())
            ++failed;

        out << (findings.hasPassed() ? "PASS  " : "FAIL  ") << entry.name
            << " (" << juce::String (secondsSince (checkStart), 1) << " s)\n";

        if (const auto details = findings.describe(); details.isNotEmpty())
            out << details << "\n";

        out << std::flush;
    }

    // The verdict on the audio threads, over every block of the whole battery.
    const auto& t = *tally;
    const auto blocks = t.blocks.load();
    // Averages divide by at least 1, so an empty tally prints 0.00.
    const auto perBlock = [blocks] (size_t count) { return juce::String ((double) count / (double) juce::jmax ((size_t) 1, blocks), 2); };
    // Also fails when no block was counted at all, since then there is nothing to judge;
    // acquisitions without waits never fail it.
    const auto realTimeSafe = blocks > 0 && t.processorAllocations == 0 && t.processorReleases == 0 && t.processorWaits == 0;

    if (! realTimeSafe)
        ++failed;

    // The rest of the host's callback is the harness's VST3 hosting and the plug-in's VST3 wrapper,
    // both JUCE's own code: their figures are shown, not judged.
    out << (realTimeSafe ? "PASS  " : "FAIL  ")
        << "no heap allocation and no lock wait in the processor's block step on the audio threads, "
           "in blocks with and without controller messages\n"
        << "      " << blocks << " blocks (" << t.samples.load() << " sample frames, "
        << t.midiBlocks.load() << " blocks with MIDI) on the audio threads\n"
        << "      in the processor's block step: " << t.processorAllocations.load() << " allocations, "
        << t.processorReleases.load() << " releases, " << t.processorWaits.load() << " lock waits, "
        << t.processorAcquisitions.load() << " uncontended lock acquisitions\n"
        << "      in the whole host callback (with JUCE's VST3 hosting and the plug-in's VST3 wrapper): "
        << t.allocations.load() << " allocations (" << perBlock (t.allocations) << " per block), "
        << t.releases.load() << " releases (" << perBlock (t.releases) << " per block), "
        << t.waits.load() << " lock waits, "
        << t.acquisitions.load() << " lock acquisitions (" << perBlock (t.acquisitions) << " per block)\n";

    // When AllocationCounter cannot see malloc, the allocation counts cover operator new and
    // delete only, and the report says so.
    if (! AllocationCounter::countsMalloc())
        out << "      (this build counts operator new and delete only: the sanitizer's allocator takes malloc)\n";

    for (const auto& offender : t.offenders)
        out << "      - " << offender << "\n";

    out << (failed == 0 ? "All checks passed" : juce::String (failed) + " checks failed")
        << " in " << juce::String (secondsSince (start), 1) << " s\n" << std::flush;

    return failed == 0;
}

//==============================================================================
void PluginValidator::processBlock (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block,
                                    juce::MidiBuffer& midi, bool hostBypassed)
{
    // hostBypassed sends the block through processBlockBypassed, which the checks use as the
    // host's bypass.
    const auto process = [&]
    {
        if (hostBypassed)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);
    };

    // JUCE's VST3 hosting hands the plug-in's MIDI output back in the same buffer.
    const auto carriesMidi = ! midi.isEmpty();

    // The first block with controller messages on a thread is not counted: the parameters they
    // set tell JUCE's VST3 wrapper, whose first use of a thread-local flag on a new thread makes
    // the C library allocate the plug-in's thread-local storage for that thread, once.
    thread_local bool threadHasCarriedMidi = false;

    // exchange sets the flag and returns its old value, so only the first MIDI-carrying block on
    // each thread goes uncounted, and it is still processed. The MIDI check expects one block
    // fewer for this reason.
    if (carriesMidi && ! std::exchange (threadHasCarriedMidi, true))
    {
        process();
        return;
    }

    // The counters are thread-local, so arming here counts only this thread's call even while
    // other audio threads run.
    AllocationCounter::arm();
    LockCounter::arm();
    process();
    LockCounter::disarm();
    AllocationCounter::disarm();

    // Read after disarming, so the counts cover the process() call and the counter calls around
    // it.
    RealTimeTally::Block counted;
    counted.allocations = AllocationCounter::getAllocationCount();
    counted.releases = AllocationCounter::getReleaseCount();
    counted.acquisitions = LockCounter::getAcquisitionCount();
    counted.waits = LockCounter::getWaitCount();
    counted.processorAllocations = AllocationCounter::getWatchedAllocationCount();
    counted.processorReleases = AllocationCounter::getWatchedReleaseCount();
    counted.processorAcquisitions = LockCounter::getWatchedAcquisitionCount();
    counted.processorWaits = LockCounter::getWatchedWaitCount();
    counted.numSamples = block.getNumSamples();
    counted.carriesMidi = carriesMidi;
    tally->add (counted);
}

juce::AudioBuffer<float> PluginValidator::stream (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                                  int maximumBlockSize, const std::function<int()>& nextBlockSize,
                                                  const std::function<void (int)>& beforeBlock)
{
    const auto channels = input.getNumChannels();
    const auto length = input.getNumSamples();

    juce::AudioBuffer<float> output (channels, length);
    // The working block is sized for the largest allowed block and reused, so the loop allocates
    // nothing more; it has at least one frame, so a maximum of 0 still gives a valid buffer.
    juce::AudioBuffer<float> block (channels, juce::jmax (1, maximumBlockSize));
    juce::MidiBuffer midi;

    for (int start = 0; start < length;)
    {
        // The requested size is clamped to the maximum and to what remains. A size of 0 still
        // sends an empty block to the plug-in; the loop advances only on positive sizes.
        const auto size = juce::jlimit (0, juce::jmin (maximumBlockSize, length - start), nextBlockSize());

        // beforeBlock gets the start frame of the block about to run, on the same thread, so
        // parameter changes made there land before that block.
        if (beforeBlock)
            beforeBlock (start);

        // An alias of the block's first size frames; its channels follow the input, not the
        // plug-in.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, size);

        for (int channel = 0; channel < channels; ++channel)
            view.copyFrom (channel, 0, input, channel, start, size);

        // Goes through processBlock(), so every streamed block is counted in the tally.
        processBlock (plugin, view, midi);

        for (int channel = 0; channel < channels; ++channel)
            output.copyFrom (channel, start, view, channel, 0, size);

        start += size;
    }

    return output;
}

juce::AudioBuffer<float> PluginValidator::streamOnAudioThread (juce::AudioPluginInstance& plugin,
                                                               const juce::AudioBuffer<float>& input, int blockSize,
                                                               const std::function<void (int)>& beforeBlock)
{
    juce::AudioBuffer<float> output;
    // A new thread for each call, so each stream starts with fresh thread-local counters and MIDI
    // flag; join returns only after the whole input is rendered, so output is complete before it
    // is returned.
    std::thread audioThread ([&] { output = stream (plugin, input, blockSize, [blockSize] { return blockSize; }, beforeBlock); });
    audioThread.join();
    return output;
}

//==============================================================================
void PluginValidator::checkCountersSeeInsideThePlugIn (Findings& findings)
{
    auto plugin = load();
    auto& instance = plugin->getInstance();

    // The plug-in's whole executable range, and the ranges of two of its functions found by
    // symbol.
    const auto [codeBegin, codeEnd] = findPluginCode (bundle);
    const auto [stepBegin, stepEnd] = findFunction (bundle, blockStepSymbol);
    const auto [saveBegin, saveEnd] = findFunction (bundle, saveStateSymbol);

    findings.require (codeBegin != nullptr, "the plug-in's code is not among the loaded objects");
    findings.require (stepBegin != nullptr && saveBegin != nullptr, "the processor's functions are not among the plug-in's symbols");

    // Without all three ranges nothing can be watched, so the rest of the check is skipped,
    // including watching the block step for the final verdict.
    if (codeBegin == nullptr || stepBegin == nullptr || saveBegin == nullptr)
        return;

    // Saving the state makes the processor build its parameter tree's XML: allocations made
    // inside one of its functions, seen from the harness.
    AllocationCounter::watchCallsInto (saveBegin, saveEnd);
    // Locks are watched over the whole plug-in here, since the wrapper's callback lock is taken
    // outside the processor's functions.
    LockCounter::watchCallsInto (codeBegin, codeEnd);

    juce::MemoryBlock state;
    // Counted on this thread; the watched count shows whether allocations made inside the plug-in
    // reach the harness's operator new.
    AllocationCounter::arm();
    instance.getStateInformation (state);
    AllocationCounter::disarm();

    findings.require (AllocationCounter::getWatchedAllocationCount() > 0,
                      "no allocation inside the processor's getStateInformation was counted (of "
                      + juce::String ((int) AllocationCounter::getAllocationCount()) + " in the call): the harness's "
                      "operator new does not reach the plug-in");

    // The plug-in's VST3 wrapper locks the processor's callback lock around every block.
    prepare (instance, 2, 48000.0, 512);
    size_t pluginAcquisitions = 0;

    // Processes one block of silence on a new thread by calling instance.processBlock directly,
    // not processBlock(), so the block stays out of the tally. The watched count is read on that
    // thread because the counters are thread-local.
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;

        LockCounter::arm();
        instance.processBlock (block, midi);
        LockCounter::disarm();
        pluginAcquisitions = LockCounter::getWatchedAcquisitionCount();
    });
    audioThread.join();

    findings.require (pluginAcquisitions > 0,
                      "no lock taken by the plug-in's code was counted in a block: the harness's "
                      "pthread_mutex_lock does not reach the plug-in");

    // A lock held by another thread is counted as a wait.
    std::mutex mutex;
    std::atomic<bool> armedAndTrying { false };
    size_t waits = 0;
    // Taken by this thread before the waiter starts, so the waiter's lock call must find it held.
    mutex.lock();

    std::thread waiter ([&]
    {
        LockCounter::arm();
        // Set only after arming, so the main thread cannot unlock before the waiter is counting.
        armedAndTrying = true;
        mutex.lock();
        mutex.unlock();
        LockCounter::disarm();
        // Expected to be exactly 1: the try-lock fails once and the blocking call then waits,
        // while unlocking is never counted.
        waits = LockCounter::getWaitCount();
    });

    // Held until the waiter is queued on the lock, however long the machine makes it take to get
    // there: glibc marks a mutex that a thread waits for by a 2 in its lock word.
    while (! armedAndTrying || __atomic_load_n (&mutex.native_handle()->__data.__lock, __ATOMIC_ACQUIRE) != 2)
        std::this_thread::yield();

    // Released only once the waiter is known to be queued on the lock, so its try-lock has already
    // failed and the count does not depend on timing.
    mutex.unlock();
    waiter.join();

    findings.require (waits == 1, "a lock held by another thread was counted as " + juce::String ((int) waits) + " waits, not 1");

    // From here on, what the processor's own block step does is counted apart from the rest of
    // the host's callback (the harness's VST3 hosting and the plug-in's VST3 wrapper).
    AllocationCounter::watchCallsInto (stepBegin, stepEnd);
    LockCounter::watchCallsInto (stepBegin, stepEnd);

    findings.note ("the processor's block step is watched on the call stack ("
                   + juce::String ((int) ((const char*) stepEnd - (const char*) stepBegin)) + " bytes of code)");

    // The instance was prepared for the one direct block only; releasing it leaves it stopped, as
    // every check leaves its instances.
    instance.releaseResources();
}

void PluginValidator::checkLoadAndUnload (Findings& findings)
{
    // Four blocks of 512 frames, the same input every round.
    const auto input = noise (4 * 512, seed);

    for (int round = 0; round < 20; ++round)
    {
        // A fresh instance each round, released before its unique_ptr destroys it at the end of
        // the round.
        auto plugin = load();
        auto& instance = plugin->getInstance();
        prepare (instance, 2, 48000.0, 512);

        const auto output = streamOnAudioThread (instance, input, 512);
        findings.require (countNonFinite (output) == 0, "round " + juce::String (round + 1) + ": output not finite");

        instance.releaseResources();
    }
}

void PluginValidator::checkManyInstancesOnTheirOwnThreads (Findings& findings)
{
    // Instances i and i + 4 get the same settings, so any state shared between instances shows
    // as a difference between them (Grain draws its own random cloud per instance, so its pair is
    // only required to sound).
    constexpr int numInstances = 8;
    // The modes of instances 0 to 3, repeated for 4 to 7; the fourth pair runs Space again with
    // other settings.
    const int modes[] { 0, 1, 2, 0 };
    // Half a second of noise and then half a second of silence at 48000 Hz, so the output includes
    // the tail.
    const auto input = withSilenceAfter (noise (24000, seed), 24000);

    std::vector<std::unique_ptr<HostedPlugin>> plugins;
    juce::Random random (seed + 1);
    // Four random settings, one per pair, each with a value for every plug-in parameter.
    std::vector<std::vector<float>> settings (numInstances / 2);

    for (auto& values : settings)
        for (int i = 0; i < numPluginParameters; ++i)
            values.push_back (random.nextFloat());

    for (int i = 0; i < numInstances; ++i)
    {
        plugins.push_back (load());
        auto& plugin = *plugins.back();
        // i % 4 gives instances i and i + 4 the same settings: 0 and 4, 1 and 5, and so on.
        const auto& values = settings[(size_t) (i % 4)];

        for (int p = 0; p < numPluginParameters; ++p)
            HostedPlugin::setParameter (parameter (plugin.getInstance(), p), values[(size_t) p]);

        // Set after the random values so that they override them: every instance processes, none
        // holds its sound, and each runs its pair's mode.
        HostedPlugin::setParameter (parameter (plugin, "Bypass"), 0.0f);
        HostedPlugin::setParameter (parameter (plugin, "Freeze"), 0.0f);
        setChoice (parameter (plugin, "Mode"), modes[i % 4]);

        prepare (plugin.getInstance(), 2, 48000.0, 512);
    }

    std::vector<juce::AudioBuffer<float>> outputs ((size_t) numInstances);
    std::vector<std::thread> threads;

    // All eight threads start before any is joined, so the instances process at the same time.
    // Each writes only its own slot of outputs, sized beforehand so that nothing moves.
    for (int i = 0; i < numInstances; ++i)
        threads.emplace_back ([&, i]
        {
            outputs[(size_t) i] = stream (plugins[(size_t) i]->getInstance(), input, 512, [] { return 512; });
        });

    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < numInstances; ++i)
    {
        const auto& output = outputs[(size_t) i];
        findings.require (countNonFinite (output) == 0, "instance " + juce::String (i + 1) + ": output not finite");
        // Any non-zero sample counts as sound.
        findings.require (peak (output, 0, output.getNumSamples()) > 0.0f, "instance " + juce::String (i + 1) + ": silent");
    }

    for (int i = 0; i < numInstances / 2; ++i)
    {
        // Grain pairs are left out of the comparison; only the finite and silence checks above
        // apply to them.
        if (modes[i] == 2)
            continue;

        // -1 means the two outputs are bit-identical; otherwise the first differing frame is
        // reported.
        const auto difference = firstDifference (outputs[(size_t) i], outputs[(size_t) i + 4]);
        findings.require (difference < 0, "instances " + juce::String (i + 1) + " and " + juce::String (i + 5)
                                          + " (" + modeNames[modes[i]] + ", same settings) differ from sample "
                                          + juce::String (difference));
    }

    for (auto& plugin : plugins)
        plugin->getInstance().releaseResources();
}

void PluginValidator::checkSampleRatesAndBlockSizes (Findings& findings)
{
    auto plugin = load();
    auto& instance = plugin->getInstance();
    juce::Random random (seed + 2);

    const auto describe = [] (double rate, int size) { return juce::String (rate, 0) + " Hz, blocks of " + juce::String (size); };

    // Every rate with every block size, as hosts switch between them: a burst of noise and the
    // start of its tail.
    for (const auto rate : sampleRates)
    {
        for (const auto size : blockSizes)
        {
            // prepare releases first, so each combination restarts the plug-in as a host's rate or
            // size change does.
            prepare (instance, 2, rate, size);

            // At least 100 ms and four blocks of noise, then at least 100 ms and two blocks of
            // silence: at 22050 Hz with blocks of 4096, that is 16384 frames of noise and 8192 of
            // silence.
            const auto noiseLength = juce::jmax ((int) (0.1 * rate), 4 * size);
            const auto tailLength = juce::jmax ((int) (0.1 * rate), 2 * size);
            // Seeded by the block size, so each size gets its own noise while every rate reuses
            // it.
            const auto input = withSilenceAfter (noise (noiseLength, seed + size), tailLength);

            juce::AudioBuffer<float> output;
            std::thread audioThread ([&] { output = stream (instance, input, size, [size] { return size; }); });
            audioThread.join();

            findings.require (countNonFinite (output) == 0, describe (rate, size) + ": output not finite");
            // The tail is the window right after the noise; a peak above 1e-4, that is -80 dBFS,
            // shows that the reverb rings on.
            findings.require (peak (output, noiseLength, tailLength) > 1.0e-4f, describe (rate, size) + ": no reverb tail");
        }

        // Block sizes that change from block to block (none larger than prepared), including
        // empty blocks; then blocks larger than the prepared size.
        prepare (instance, 2, rate, 4096);

        // 200 ms of noise and 100 ms of silence, with the same seed at every rate.
        const auto input = withSilenceAfter (noise ((int) (0.2 * rate), seed + 3), (int) (0.1 * rate));
        std::vector<int> sizes;

        for (int i = 0; i < 4096; ++i)
        {
            // A quarter of the sizes are one of the standard block sizes, a quarter are 0 to 16
            // (empty and tiny blocks), and half are 1 to 4096; all stay within the prepared 4096.
            const auto kind = random.nextInt (4);
            sizes.push_back (kind == 0 ? blockSizes[random.nextInt ((int) std::size (blockSizes))]
                                       : kind == 1 ? random.nextInt (17) : 1 + random.nextInt (4096));
        }

        juce::AudioBuffer<float> output;
        std::thread audioThread ([&]
        {
            size_t next = 0;
            // The list of 4096 sizes wraps around if the input needs more blocks, and stream
            // clamps each size to what remains.
            output = stream (instance, input, 4096, [&] { return sizes[next++ % sizes.size()]; });
        });
        audioThread.join();

        findings.require (countNonFinite (output) == 0, juce::String (rate, 0) + " Hz, varying block sizes: output not finite");
    }

    // A block larger than the prepared size is not sent: a VST3 host must not exceed the
    // maximum block size it set up, and JUCE 7.0.5's VST3 wrapper copies such a block into an
    // input buffer of that maximum size, past its end, before the processor sees it.
    findings.note ("blocks larger than the prepared maximum are not sent: VST3 forbids them, and JUCE 7.0.5's "
                   "VST3 wrapper writes such a block past the end of its input buffer");

    // Mono in and out.
    prepare (instance, 1, 48000.0, 512);
    // Prepared for one channel: mono noise for 200 ms, then 100 ms of silence at 48000 Hz, with
    // the tail read from frame 9600.
    const auto monoOutput = streamOnAudioThread (instance, withSilenceAfter (noise (9600, seed + 5, 1), 4800), 512);
    findings.require (countNonFinite (monoOutput) == 0, "mono: output not finite");
    findings.require (peak (monoOutput, 9600, 4800) > 1.0e-4f, "mono: no reverb tail");

    instance.releaseResources();
}

void PluginValidator::checkParameterSweepsInEveryMode (Findings& findings)
{
    juce::Random random (seed + 6);
    constexpr int blocksPerValue = 3;
    constexpr int blockSize = 512;

    for (int mode = 0; mode < 3; ++mode)
    {
        // A fresh instance per mode, so changes from one mode's sweep do not carry over to the
        // next.
        auto plugin = load();
        auto& instance = plugin->getInstance();
        auto& modeParameter = parameter (*plugin, "Mode");
        setChoice (modeParameter, mode);
        prepare (instance, 2, 48000.0, blockSize);

        // Each parameter in turn: 0, 1 and three random values, each held for a few blocks while
        // noise runs, then back to its default (the mode back to the run's mode).
        struct Step { int parameter; float value; };
        std::vector<Step> steps;
        // Where the mode parameter sits among the plug-in's parameters, so its last step goes back
        // to the run's mode instead of its default.
        const auto modeIndex = modeParameter.getParameterIndex();

        for (int p = 0; p < numPluginParameters; ++p)
        {
            // Five values per parameter and one restore step: 41 parameters give 246 steps of
            // three blocks each.
            for (const auto value : { 0.0f, 1.0f, random.nextFloat(), random.nextFloat(), random.nextFloat() })
                steps.push_back ({ p, value });

            steps.push_back ({ p, p == modeIndex ? modeParameter.getValue() : parameter (instance, p).getDefaultValue() });
        }

        // Long enough for every step: 246 steps of 3 blocks of 512 frames make 377856 frames, with
        // a seed that follows the mode.
        const auto input = noise ((int) steps.size() * blocksPerValue * blockSize, seed + mode);

        const auto output = streamOnAudioThread (instance, input, blockSize, [&] (int start)
        {
            // The step this block belongs to; the change is made only at the first block of each
            // step, and the other two hold it.
            const auto index = (size_t) (start / (blocksPerValue * blockSize));

            if (start % (blocksPerValue * blockSize) == 0 && index < steps.size())
                HostedPlugin::setParameter (parameter (instance, steps[index].parameter), steps[index].value);
        });

        for (size_t index = 0; index < steps.size(); ++index)
        {
            // Each step's three blocks are checked on their own, so a failure names the parameter
            // and the value that was set.
            const auto part = slice (output, (int) index * blocksPerValue * blockSize, blocksPerValue * blockSize);

            findings.require (countNonFinite (part) == 0,
                              juce::String (modeNames[mode]) + ": output not finite with "
                              + parameter (instance, steps[index].parameter).getName (64) + " at "
                              + juce::String (steps[index].value, 3));
        }

        instance.releaseResources();
    }
}

void PluginValidator::checkAutomationInEveryMode (Findings& findings)
{
    juce::Random random (seed + 7);
    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;

    for (int mode = 0; mode < 3; ++mode)
    {
        auto plugin = load();
        auto& instance = plugin->getInstance();
        auto& modeParameter = parameter (*plugin, "Mode");
        setChoice (modeParameter, mode);
        prepare (instance, 2, rate, blockSize);

        // Two seconds of noise while, before every block, four parameters other than the mode
        // jump to random values, as host automation moves them.
        const auto automated = noise ((int) (2.0 * rate), seed + 10 + mode);
        // Before each block, four picks among the plug-in's parameters; a pick that lands on the
        // mode is skipped, so the mode stays fixed.
        const auto automatedOutput = streamOnAudioThread (instance, automated, blockSize, [&] (int)
        {
            for (int k = 0; k < 4; ++k)
            {
                auto& target = parameter (instance, random.nextInt (numPluginParameters));

                // Compared by address, since parameter() returns references to the instance's own
                // parameter objects.
                if (&target != &modeParameter)
                    HostedPlugin::setParameter (target, random.nextFloat());
            }
        });

        findings.require (countNonFinite (automatedOutput) == 0,
                          juce::String (modeNames[mode]) + ": output not finite while parameters were automated");

        instance.releaseResources();
    }
}

void PluginValidator::checkOutputFallsWithinTheReportedTail (Findings& findings)
{
    // A 200 ms burst of noise (or of low noise, whose bass the damping keeps longest), or 2 s of DC
    // at 0.05 (which brings out the tank's slowest modes, with the output below full scale), fully
    // wet, then silence: the envelope (RMS over 20 ms windows, both channels) must have fallen
    // 60 dB below its peak, as reverberation time is measured, before the tail the plug-in reports
    // for the settings has passed. The long settings run at low rates to keep the renders short.
    enum class Burst { noise, lowNoise, dc };

    struct Case
    {
        const char* name;
        double rate;
        Burst burst;
        std::function<void (HostedPlugin&)> setUp;
    };

    // Sets a parameter found by name; the cases below build on it.
    const auto set = [] (HostedPlugin& plugin, const char* name, float value) { HostedPlugin::setParameter (parameter (plugin, name), value); };
    // Decay at the top of its normalised range, which the case names call 99.
    const auto decay99 = [set] (HostedPlugin& plugin) { set (plugin, "Decay", 1.0f); };
    const auto plate99 = [decay99] (HostedPlugin& plugin) { decay99 (plugin); setChoice (parameter (plugin, "Mode"), 1); };

    const Case cases[] {
        { "Space",                            48000.0, Burst::noise,    [] (HostedPlugin&) {} },
        { "Space",                            44100.0, Burst::noise,    [] (HostedPlugin&) {} },
        { "Space",                            96000.0, Burst::noise,    [] (HostedPlugin&) {} },
        { "Plate",                            48000.0, Burst::noise,    [] (HostedPlugin& plugin) { setChoice (parameter (plugin, "Mode"), 1); } },
        { "Grain",                            48000.0, Burst::noise,    [] (HostedPlugin& plugin) { setChoice (parameter (plugin, "Mode"), 2); } },
        { "\"color\" on at \"2 Bars\"",       48000.0, Burst::noise,    [set] (HostedPlugin& plugin) { set (plugin, "Color", 1.0f); setChoice (parameter (plugin, "Sync Rate"), 5); } },
        { "Space, decay 99",                  22050.0, Burst::noise,    decay99 },
        { "Space, decay 99, low noise",       22050.0, Burst::lowNoise, decay99 },
        { "Space, decay 99, mode knob 100, DC", 11025.0, Burst::dc,     [set, decay99] (HostedPlugin& plugin) { decay99 (plugin); set (plugin, "Mode Knob", 1.0f); } },
        { "Space, decay 99, size 100",        22050.0, Burst::noise,    [set, decay99] (HostedPlugin& plugin) { decay99 (plugin); set (plugin, "Size", 1.0f); } },
        { "Plate, decay 99",                  22050.0, Burst::noise,    plate99 },
        { "Plate, decay 99, DC",              11025.0, Burst::dc,       plate99 },
        { "Grain, decay 99",                  22050.0, Burst::noise,    [decay99] (HostedPlugin& plugin) { decay99 (plugin); setChoice (parameter (plugin, "Mode"), 2); } },
        { "Grain, decay 99, grain blend 100", 22050.0, Burst::noise,    [set, decay99] (HostedPlugin& plugin) { decay99 (plugin); setChoice (parameter (plugin, "Mode"), 2); set (plugin, "Grain Blend", 1.0f); } },
    };

    constexpr int blockSize = 512;
    juce::StringArray table;

    for (const auto& c : cases)
    {
        // The burst in frames: 2 s for DC and 200 ms otherwise, so 4410 frames at 22050 Hz, or
        // 22050 for DC at 11025 Hz.
        const auto burst = (int) ((c.burst == Burst::dc ? 2.0 : 0.2) * c.rate);
        auto plugin = load();
        // Fully wet, set before each case's own setup.
        HostedPlugin::setParameter (parameter (*plugin, "Mix"), 1.0f);
        c.setUp (*plugin);
        prepare (plugin->getInstance(), 2, c.rate, blockSize);

        const auto reported = plugin->getInstance().getTailLengthSeconds();

        // An infinite, NaN or zero report cannot be measured against, so the case is recorded as
        // failed and skipped.
        if (! findings.require (std::isfinite (reported) && reported > 0.0, juce::String (c.name) + ": the tail is reported as " + juce::String (reported)))
            continue;

        // Half a second of silence first, so that every ramp has settled, and half a second past
        // the reported tail, where the envelope must already be down.
        const auto lead = (int) (0.5 * c.rate);
        // Noise covers the lead and the burst, and the lead is cleared below; the silence runs
        // reported + 0.5 s past the burst.
        auto input = withSilenceAfter (noise (lead + burst, seed + 12), (int) ((reported + 0.5) * c.rate));

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
        {
            auto* samples = input.getWritePointer (channel);
            // The first half second of every channel is cleared, so the burst starts at frame
            // lead.
            std::fill (samples, samples + lead, 0.0f);

            // Low noise: a one-pole low-pass at about 70 Hz, brought back to a similar level.
            if (c.burst == Burst::lowNoise)
            {
                float state = 0.0f;

                for (int i = lead; i < lead + burst; ++i)
                {
                    // The coefficient is 440 / rate, about 0.02 at 22050 Hz, which puts the cutoff
                    // near 440 / 2π, about 70 Hz; the gain of 8 brings the level back up.
                    state += (float) (440.0 / c.rate) * (samples[i] - state);
                    samples[i] = 8.0f * state;
                }
            }

            if (c.burst == Burst::dc)
                std::fill (samples + lead, samples + lead + burst, 0.05f);
        }

        const auto output = streamOnAudioThread (plugin->getInstance(), input, blockSize);
        // Released right after rendering, before the analysis.
        plugin->getInstance().releaseResources();

        findings.require (countNonFinite (output) == 0, juce::String (c.name) + ": output not finite");

        // 20 ms windows are 441 frames at 22050 Hz; a partial window at the end is dropped.
        const auto window = (int) (0.02 * c.rate);
        std::vector<double> envelope;

        for (int start = 0; start + window <= output.getNumSamples(); start += window)
        {
            double sum = 0.0;

            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                for (int i = start; i < start + window; ++i)
                    sum += (double) output.getSample (channel, i) * (double) output.getSample (channel, i);

            // The mean power over both channels of the window. No square root is taken, so 60 dB
            // below the peak is a factor of 1e-6 in power.
            envelope.push_back (sum / (double) (window * output.getNumChannels()));
        }

        const auto peakPower = envelope.empty() ? 0.0 : *std::max_element (envelope.begin(), envelope.end());
        size_t lastLoud = 0;

        // lastLoud ends up one past the last window above a millionth of the peak power (-60 dB),
        // so every window after it is quieter.
        for (size_t w = 0; w < envelope.size(); ++w)
            if (envelope[w] > peakPower * 1.0e-6)
                lastLoud = w + 1;

        // Seconds from the end of the burst to the end of the last loud window: windows of 441 at
        // 22050 Hz, a lead of 11025, a burst of 4410 and lastLoud 200 give (88200 - 15435) / 22050
        // ≈ 3.30 s.
        const auto measured = (double) ((int) lastLoud * window - lead - burst) / c.rate;
        table.add (juce::String (c.name) + " at " + juce::String (c.rate / 1000.0, 2) + " kHz: falls 60 dB in "
                   + juce::String (measured, 2) + " s, reported " + juce::String (reported, 2) + " s");

        // The timing is judged only when something sounded; a silent render fails once, here.
        if (findings.require (peakPower > 0.0, juce::String (c.name) + ": no sound within the reported tail"))
            findings.require (measured <= reported,
                              juce::String (c.name) + ": 60 dB below the peak only " + juce::String (measured, 2)
                              + " s after the input, beyond the reported " + juce::String (reported, 2) + " s");
    }

    findings.note ("after a 200 ms burst of noise or 2 s of DC, fully wet:\n      " + table.joinIntoString ("\n      "));
}

void PluginValidator::checkStateRoundTrip (Findings& findings)
{
    juce::Random random (seed + 8);
    const auto input = withSilenceAfter (noise (48000, seed + 20), 48000);

    for (int mode = 0; mode < 3; ++mode)
    {
        const juce::String name (modeNames[mode]);

        auto original = load();
        auto& source = original->getInstance();

        // Random values for every plug-in parameter, then bypass, freeze and mode set explicitly,
        // as in the instances check.
        for (int p = 0; p < numPluginParameters; ++p)
            HostedPlugin::setParameter (parameter (source, p), random.nextFloat());

        HostedPlugin::setParameter (parameter (*original, "Bypass"), 0.0f);
        HostedPlugin::setParameter (parameter (*original, "Freeze"), 0.0f);
        setChoice (parameter (*original, "Mode"), mode);

        juce::MemoryBlock state;
        // Saved before either instance is prepared, and restored into a second instance loaded
        // from the same description.
        source.getStateInformation (state);

        auto restored = load();
        auto& copy = restored->getInstance();
        copy.setStateInformation (state.getData(), (int) state.getSize());

        // Compares the two parameter trees as single-line XML text, before any audio runs.
        findings.require (readProcessorState (copy) == readProcessorState (source),
                          name + ": the restored instance's state differs from the saved one");

        prepare (source, 2, 48000.0, 512);
        prepare (copy, 2, 48000.0, 512);

        // Both render the same second of noise and second of silence, each on its own new thread.
        const auto sourceOutput = streamOnAudioThread (source, input, 512);
        const auto copyOutput = streamOnAudioThread (copy, input, 512);

        findings.require (countNonFinite (sourceOutput) == 0 && countNonFinite (copyOutput) == 0, name + ": output not finite");

        if (mode == 2)
        {
            // The grain cloud is random per instance: the two must sound alike, not the same.
            const auto a = sourceOutput.getRMSLevel (0, 0, sourceOutput.getNumSamples());
            const auto b = copyOutput.getRMSLevel (0, 0, copyOutput.getNumSamples());
            // Levels are compared on channel 0 only and must agree within 6 dB either way, a ratio
            // of RMS between about 0.5 and 2.
            findings.require (a > 0.0f && b > 0.0f && std::abs (juce::Decibels::gainToDecibels (a / b)) < 6.0f,
                              name + ": the two instances' levels differ by more than 6 dB");
        }
        else
        {
            const auto difference = firstDifference (sourceOutput, copyOutput);
            findings.require (difference < 0, name + ": the restored instance renders differently from sample "
                                              + juce::String (difference));
        }

        source.releaseResources();
        copy.releaseResources();
    }
}

void PluginValidator::checkBadStateBlocks (Findings& findings)
{
    juce::Random random (seed + 9);
    auto plugin = load();
    auto& instance = plugin->getInstance();

    // Random values, so the saved state differs from the defaults and a reset by a bad block would
    // show.
    for (int p = 0; p < numPluginParameters; ++p)
        HostedPlugin::setParameter (parameter (instance, p), random.nextFloat());

    // Restoring its own state first brings the host's view of the parameters to the values the
    // plug-in holds (snapped to their steps).
    {
        juce::MemoryBlock own;
        instance.getStateInformation (own);
        instance.setStateInformation (own.getData(), (int) own.getSize());
    }

    // The reference values, taken after the self-restore; every bad block must leave them exactly
    // as they are.
    const auto component = readComponentState (instance);
    const auto processorState = readProcessorState (instance);
    const auto values = describeParameterValues (instance);

    findings.require (processorState.isNotEmpty(), "the plug-in's state block cannot be read");

    // The string's UTF-8 bytes without the terminator.
    const auto bytes = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    // Builds a block of the same four marker bytes, a stored length, the text and a closing zero
    // byte, with the stored length free to disagree with the text.
    const auto withHeader = [] (const juce::MemoryBlock& text, int storedLength)
    {
        juce::MemoryOutputStream block;
        block.write ("VC2!", 4);
        block.writeInt (storedLength);
        block.write (text.getData(), text.getSize());
        block.writeByte (0);
        return block.getMemoryBlock();
    };

    // 4000 random bytes from the seeded generator, the same on every run with a given seed.
    juce::MemoryBlock garbage (4000);

    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);

    const auto otherRoot = bytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Something><PARAM id=\"mix\" value=\"3\"/></Something>");
    const auto truncatedXml = bytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters><PARAM id=\"mix\" value=\"3\"/>");

    struct Case { const char* name; juce::MemoryBlock block; bool wrap; };

    // Cases with wrap true reach the plug-in in the host's XML wrapping; those with wrap false are
    // handed to the instance raw.
    const Case cases[] {
        { "an empty block",                                juce::MemoryBlock(),                                          true },
        { "an empty block from the host",                  juce::MemoryBlock(),                                          false },
        { "random bytes",                                  garbage,                                                      true },
        { "random bytes from the host",                    garbage,                                                      false },
        { "the first half of a saved block",               juce::MemoryBlock (component.getData(), component.getSize() / 2), true },
        { "a saved block cut after its header",            juce::MemoryBlock (component.getData(), juce::jmin ((size_t) 8, component.getSize())), true },
        { "a header whose stored length is 0",             withHeader (otherRoot, 0),                                    true },
        { "a block whose XML breaks off",                  withHeader (truncatedXml, (int) truncatedXml.getSize()),     true },
        { "a block whose root is not \"Parameters\"",      withHeader (otherRoot, (int) otherRoot.getSize()),           true },
        // Found by fuzzing.
        { "a block with an over-long UTF-8 form in a name", StateBlockFindings::overLongElementName(),                   true },
        { "a block whose \"<?>\" runs into the root",       StateBlockFindings::endlessProcessingInstruction(),          true },
    };

    for (const auto& badCase : cases)
    {
        // The cases apply one after another to the same instance, so each must leave the state
        // exactly as the reference for the next one to start from it.
        const auto block = badCase.wrap ? wrapForHost (badCase.block) : badCase.block;
        instance.setStateInformation (block.getData(), (int) block.getSize());

        findings.require (readProcessorState (instance) == processorState, juce::String (badCase.name) + " changed the plug-in's state");
        findings.require (describeParameterValues (instance) == values, juce::String (badCase.name) + " changed the parameters");
    }

    // After all that, the plug-in still works.
    prepare (instance, 2, 48000.0, 512);
    // A short render afterwards shows that the instance still processes after all the bad
    // restores.
    const auto output = streamOnAudioThread (instance, noise (9600, seed + 30), 512);
    findings.require (countNonFinite (output) == 0, "output not finite after the bad blocks");
    instance.releaseResources();
}

void PluginValidator::checkEditorWhileAudioRuns (Findings& findings)
{
    // Without a display the check fails at once rather than waiting for a window that cannot
    // appear.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        findings.require (false, "no display to open the editor on (run under xvfb-run)");
        return;
    }

    auto plugin = load();
    auto& instance = plugin->getInstance();
    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;
    prepare (instance, 2, rate, blockSize);

    // The editor keeps its settings (window size, tooltips) in a file shared by all users; here
    // it keeps them in a temporary folder instead, removed afterwards.
    const juce::TemporaryFile settingsFolder;
    // Redirected before any editor opens, so no editor writes to the shared settings file.
    HostedPlugin::moveEditorSettings (bundle, settingsFolder.getFile());

    // stop ends both worker threads, and the counters show afterwards that each one actually ran.
    std::atomic<bool> stop { false };
    std::atomic<int> blocksProcessed { 0 }, changesMade { 0 };

    // The audio thread: noise in real time, one block per block's duration.
    std::thread audioThread ([&]
    {
        const auto input = noise (64 * blockSize, seed + 40);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        // One block's duration: 512 / 48000 s, about 10.7 ms.
        const auto blockDuration = std::chrono::duration<double> (blockSize / rate);
        auto due = std::chrono::steady_clock::now();

        for (int k = 0; ! stop; ++k)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input, channel, (k % 64) * blockSize, blockSize);

            processBlock (instance, block, midi);
            findings.require (countNonFinite (block) == 0, "output not finite in block " + juce::String (k));
            ++blocksProcessed;

            // Deadlines build up from the start rather than from each wake-up, so the pace does
            // not drift when a block runs late.
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration);
            std::this_thread::sleep_until (due);
        }
    });

    // The automation thread: a parameter other than bypass every few milliseconds.
    std::thread automationThread ([&]
    {
        juce::Random random (seed + 41);

        while (! stop)
        {
            // Indices 1 to 40; index 0 is never chosen.
            const auto index = 1 + random.nextInt (numPluginParameters - 1);
            HostedPlugin::setParameter (parameter (instance, index), random.nextFloat());
            ++changesMade;
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    const auto waitUntilShown = [&] (EditorWindow& window)
    {
        // Pumps messages in 10 ms steps for up to 10 s, until the window has a native peer and the
        // editor is showing.
        for (int waited = 0; waited < 10000; waited += 10)
        {
            pumpMessages (10);

            if (window.getPeer() != nullptr && window.getEditor().isShowing())
                return true;
        }

        return false;
    };

    juce::String sizes;

    for (int round = 0; round < 20; ++round)
    {
        // A new window each round, destroyed at the end of the round's scope, so the editor opens
        // and closes 20 times while audio and automation go on.
        EditorWindow window (instance);

        if (! findings.require (waitUntilShown (window), "round " + juce::String (round + 1) + ": the editor did not show"))
            break;

        // Keeps the editor open through a tenth of a second of message handling before it closes.
        pumpMessages (100);

        if (round == 0)
        {
            // Down to the smallest size it allows, up to the largest (or the screen's), and back.
            auto& editor = window.getEditor();
            const auto original = editor.getBounds().getBottomRight();
            const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;

            // setSize only asks for a size and the editor's limits may change it, so the size it
            // actually has is read back after the messages run.
            const auto resizeTo = [&] (int width, int height)
            {
                editor.setSize (width, height);
                pumpMessages (100);
                return editor.getBounds().getBottomRight();
            };

            // 1 x 1 lies below any limit, and the primary display's full size is asked for as the
            // largest.
            const auto smallest = resizeTo (1, 1);
            const auto largest = resizeTo (screen.getWidth(), screen.getHeight());
            const auto back = resizeTo (original.x, original.y);

            sizes = "editor " + juce::String (original.x) + " x " + juce::String (original.y) + ", resized between "
                  + juce::String (smallest.x) + " x " + juce::String (smallest.y) + " and "
                  + juce::String (largest.x) + " x " + juce::String (largest.y);

            // The smallest size must be positive and no larger than the opening size, the largest
            // no smaller; resizing back must land exactly on the opening size.
            findings.require (smallest.x > 0 && smallest.y > 0 && smallest.x <= original.x && smallest.y <= original.y
                                && largest.x >= original.x && largest.y >= original.y,
                              "resizing to the limits gave " + sizes);
            findings.require (back == original, "resizing back gave " + juce::String (back.x) + " x " + juce::String (back.y)
                                                + " instead of " + juce::String (original.x) + " x " + juce::String (original.y));

            // JUCE 7.0.5's X11 embedding answers the plug-in window's resize with an asynchronous
            // call that does not check the window still exists: let those run before closing it.
            pumpMessages (500);
        }
    }

    // The last window is already closed; messages settle, the threads are stopped and joined, and
    // only then is the instance released.
    pumpMessages (100);
    stop = true;
    audioThread.join();
    automationThread.join();
    pumpMessages (50);

    findings.note (sizes + "; " + juce::String (blocksProcessed.load()) + " blocks and "
                   + juce::String (changesMade.load()) + " parameter changes ran meanwhile");
    findings.require (blocksProcessed > 0 && changesMade > 0, "the audio or the automation thread did not run");

    instance.releaseResources();
    // Removes the folder and whatever the editor wrote into it.
    settingsFolder.getFile().deleteRecursively();
}

void PluginValidator::checkBypassDuringPlayback (Findings& findings)
{
    auto plugin = load();
    auto& instance = plugin->getInstance();
    auto& bypass = parameter (*plugin, "Bypass");
    constexpr int blockSize = 512;
    constexpr int numBlocks = 240;
    prepare (instance, 2, 48000.0, blockSize);

    // Blocks 40 to 79 with the plug-in's own "bypass" on, 120 to 159 bypassed by the host (the
    // VST3 bypass the plug-in's wrapper adds); both must hand the input back untouched.
    const auto input = noise (numBlocks * blockSize, seed + 50);
    juce::AudioBuffer<float> output (2, numBlocks * blockSize);

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int k = 0; k < numBlocks; ++k)
        {
            // The plug-in's own bypass goes on before block 40 and off before block 80, from the
            // audio thread, just ahead of those blocks.
            if (k == 40 || k == 80)
                HostedPlugin::setParameter (bypass, k == 40 ? 1.0f : 0.0f);

            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input, channel, k * blockSize, blockSize);

            // The host's bypass covers blocks 120 to 159, through processBlockBypassed.
            processBlock (instance, block, midi, k >= 120 && k < 160);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, k * blockSize, block, channel, 0, blockSize);
        }
    });
    audioThread.join();

    findings.require (countNonFinite (output) == 0, "output not finite");

    // A view of whole blocks from first to last - 1: blocks (input, 40, 80) covers frames 20480 to
    // 40959.
    const auto blocks = [&] (const juce::AudioBuffer<float>& audio, int first, int last)
    {
        return slice (audio, first * blockSize, (last - first) * blockSize);
    };

    // The bypassed output must be bit-identical to the input.
    findings.require (isIdentical (blocks (output, 40, 80), blocks (input, 40, 80)), "the plug-in's bypass changed the audio");
    findings.require (isIdentical (blocks (output, 120, 160), blocks (input, 120, 160)), "the host's bypass changed the audio");

    // Each range that was not bypassed must differ from its input somewhere, which shows the
    // plug-in processed it.
    for (const auto& range : { std::pair<int, int> { 0, 40 }, { 80, 120 }, { 160, 240 } })
        findings.require (! isIdentical (blocks (output, range.first, range.second), blocks (input, range.first, range.second)),
                          "blocks " + juce::String (range.first) + " to " + juce::String (range.second - 1)
                          + " were not processed");

    instance.releaseResources();
}

void PluginValidator::checkReportedTailFollowsTheSettings (Findings& findings)
{
    auto plugin = load();
    auto& instance = plugin->getInstance();
    // Each call restarts the instance at that rate before asking, since the reported tail may
    // depend on the rate.
    const auto reportedAt = [&] (double rate) { prepare (instance, 2, rate, 512); return instance.getTailLengthSeconds(); };

    // The default settings at every rate: at least 5 s, whole samples (as the VST3 interface
    // counts the tail) and the same time at every rate.
    double shortest = 1.0e9, longest = 0.0;

    for (const auto rate : sampleRates)
    {
        const auto tail = reportedAt (rate);
        // The tail in frames at this rate, which must lie within 0.001 of a whole number: 5 s at
        // 44100 Hz is 220500 frames.
        const auto samples = tail * rate;
        shortest = juce::jmin (shortest, tail);
        longest = juce::jmax (longest, tail);

        findings.require (std::isfinite (tail) && tail >= 5.0 && std::abs (samples - std::round (samples)) < 1.0e-3,
                          juce::String (rate, 0) + " Hz: the default settings report a tail of " + juce::String (tail, 6) + " s");
    }

    // All six rates may differ by at most 1% of the shortest tail: for a 5 s tail, a spread of
    // 0.05 s.
    findings.require (longest - shortest <= 0.01 * shortest,
                      "the default settings' tail varies with the rate: " + juce::String (shortest, 3) + " to " + juce::String (longest, 3) + " s");

    // Longer settings report longer, finite tails.
    const auto defaultTail = reportedAt (48000.0);
    auto& decay = parameter (*plugin, "Decay");
    auto& mode = parameter (*plugin, "Mode");
    juce::StringArray reports { "default " + juce::String (defaultTail, 2) + " s" };

    // Decay stays at its top for all three modes; the loop ends in Grain, which the next step
    // relies on.
    HostedPlugin::setParameter (decay, 1.0f);

    for (int m = 0; m < 3; ++m)
    {
        setChoice (mode, m);
        const auto tail = reportedAt (48000.0);
        reports.add (juce::String (modeNames[m]) + " at decay 99 " + juce::String (tail, 2) + " s");
        findings.require (std::isfinite (tail) && tail > defaultTail,
                          juce::String (modeNames[m]) + " at decay 99: the tail is reported as " + juce::String (tail, 2) + " s");
    }

    // Grain Blend at 100 in Grain at decay 99 (as the loop leaves it) mutes the tank, however long
    // it would ring: only the grains' short tail is left, shorter than the default settings' one.
    auto& grainBlend = parameter (*plugin, "Grain Blend");
    HostedPlugin::setParameter (grainBlend, 1.0f);
    const auto mutedTail = reportedAt (48000.0);
    reports.add ("Grain at decay 99 with grain blend 100 " + juce::String (mutedTail, 2) + " s");
    findings.require (std::isfinite (mutedTail) && mutedTail >= 5.0 && mutedTail < defaultTail,
                      "Grain at decay 99 with grain blend 100: the tail is reported as " + juce::String (mutedTail, 2) + " s");
    // Grain Blend goes back to its default so that it does not affect the freeze part.
    HostedPlugin::setParameter (grainBlend, grainBlend.getDefaultValue());

    findings.note ("reported: " + reports.joinIntoString (", "));

    // Freeze switched on while the tail rings holds the sound for ever; switched off, the tail
    // is finite again. Each is asked for once the block after the switch has run.
    HostedPlugin::setParameter (decay, decay.getDefaultValue());
    // Back to the default decay and to Space, then restarted.
    setChoice (mode, 0);
    prepare (instance, 2, 48000.0, 512);
    // 4800 frames of noise and then 14400 of silence at 48000 Hz: 19200 frames in total, which
    // makes blocks 0 to 37 of 512, the last one half full.
    const auto burst = withSilenceAfter (noise (4800, seed + 30), 14400);
    auto& freeze = parameter (*plugin, "Freeze");
    double frozen = 0.0, released = 0.0;

    streamOnAudioThread (instance, burst, 512, [&] (int start)
    {
        // beforeBlock runs just before each block: freeze goes on before block 19, and the tail is
        // read before block 20, once block 19 has processed with freeze on; blocks 28 and 29 do
        // the same for freeze off.
        switch (start / 512)
        {
            case 19:  HostedPlugin::setParameter (freeze, 1.0f); break;
            case 20:  frozen = instance.getTailLengthSeconds(); break;
            case 28:  HostedPlugin::setParameter (freeze, 0.0f); break;
            case 29:  released = instance.getTailLengthSeconds(); break;
            default:  break;
        }
    });

    findings.require (std::isinf (frozen), "freeze switched on during the tail: the tail is reported as " + juce::String (frozen, 2) + " s");
    findings.require (std::isfinite (released) && released >= 5.0, "freeze switched off again: the tail is reported as " + juce::String (released, 2) + " s");

    instance.releaseResources();
}

void PluginValidator::checkMidiControllers (Findings& findings)
{
    // The mappings file is read when an instance is created: CC 20 drives "mix", CC 21 drives
    // "width" and "freeze", CC 22 drives "mode", CC 23 drives "size" twice and "damping" and names
    // an identifier that is no parameter (a file can say all that). CC 1 is left unmapped: it
    // drives the mode's own parameter ("decay" in Space, "size" in Plate, "mode_knob" in Grain).
    const auto mappings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Tarnwick").getChildFile ("Presets").getChildFile ("Orvalle")
                              .getChildFile ("MidiMappings.xml");

    // Whatever mappings file was there before comes back afterwards.
    struct Restore
    {
        // Remembers whether the file existed and what it held, so the destructor restores or
        // removes it on every way out, a throw included.
        explicit Restore (const juce::File& f) : file (f), existed (f.existsAsFile())
        {
            if (existed)
                file.loadFileAsData (contents);
        }

        ~Restore()
        {
            if (existed)
                file.replaceWithData (contents.getData(), contents.getSize());
            else
                file.deleteFile();
        }

        juce::File file;
        bool existed;
        juce::MemoryBlock contents;
    } restore (mappings);

    juce::XmlElement root ("OrvalleMidiMappings");

    // CC 21 maps two parameters, and CC 23 maps size twice, damping, and one identifier that is no
    // parameter.
    for (const auto& [id, cc] : { std::pair<const char*, int> { "freeze", 21 }, { "mix", 20 }, { "mode", 22 }, { "width", 21 },
                                  { "size", 23 }, { "damping", 23 }, { "not_a_parameter", 23 }, { "size", 23 } })
    {
        auto* map = root.createNewChildElement ("Map");
        map->setAttribute ("param", id);
        map->setAttribute ("cc", cc);
    }

    // The file must be written before an instance is loaded, since the mappings are read when an
    // instance is created.
    if (! findings.require (mappings.getParentDirectory().createDirectory().wasOk() && root.writeTo (mappings),
                            "cannot write " + mappings.getFullPathName()))
        return;

    auto plugin = load();
    auto& instance = plugin->getInstance();
    constexpr int blockSize = 512;
    prepare (instance, 2, 48000.0, blockSize);

    const auto input = noise (blockSize, seed + 60);

    // One block with the given controller messages (channel 1, at the block's start and middle).
    const auto sendControllers = [&] (std::initializer_list<std::pair<int, int>> controllers)
    {
        // A new thread for each call, so its one MIDI block is processed but not counted, as
        // processBlock() does on every new thread.
        std::thread audioThread ([&]
        {
            // A fresh copy of the one noise block each time.
            juce::AudioBuffer<float> block (input);
            juce::MidiBuffer midi;
            int position = 0;

            for (const auto& [number, value] : controllers)
            {
                midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), position);
                // The first message sits at frame 0 and the second at 256; jmin keeps any further
                // ones at 511, inside the block.
                position = juce::jmin (blockSize - 1, position + blockSize / 2);
            }

            processBlock (instance, block, midi);
            findings.require (countNonFinite (block) == 0, "output not finite");
        });
        audioThread.join();
    };

    const auto expectRaw = [&] (const char* identifier, double expected, const juce::String& after)
    {
        const auto value = readRawValue (instance, identifier);
        // Must lie within 0.001 of the raw value the state holds, such as mix at 100 after CC 20
        // at 127.
        findings.require (value.has_value() && std::abs (*value - expected) < 1.0e-3,
                          after + ": \"" + identifier + "\" is " + (value.has_value() ? juce::String (*value, 3) : juce::String ("missing"))
                          + ", not " + juce::String (expected, 3));
    };

    // Decay before any controller is sent, to show later that unmapped controllers leave it alone.
    const auto untouched = readRawValue (instance, "decay");

    sendControllers ({ { 20, 127 }, { 21, 0 } });
    expectRaw ("mix", 100.0, "CC 20 at 127");
    expectRaw ("width", 0.0, "CC 21 at 0");
    expectRaw ("freeze", 0.0, "CC 21 at 0");

    sendControllers ({ { 21, 127 }, { 20, 0 } });
    expectRaw ("width", 100.0, "CC 21 at 127");
    expectRaw ("freeze", 1.0, "CC 21 at 127");
    expectRaw ("mix", 0.0, "CC 20 at 0");

    sendControllers ({ { 7, 127 }, { 64, 127 } });
    // Compared with the saved optional itself, so a value missing both before and after counts as
    // unchanged.
    findings.require (readRawValue (instance, "decay") == untouched, "unmapped CC 7 and 64 changed \"decay\"");
    expectRaw ("mix", 0.0, "unmapped CC 7 and 64");

    sendControllers ({ { 1, 127 } });
    expectRaw ("decay", 99.0, "CC 1 at 127 in Space");

    sendControllers ({ { 22, 64 } });
    // CC 22 at 64 selects the second mode, Plate, raw value 1.
    expectRaw ("mode", 1.0, "CC 22 at 64");

    sendControllers ({ { 1, 127 } });
    expectRaw ("size", 100.0, "CC 1 at 127 in Plate");

    // VST3 carries controllers as parameter changes, which lose their order within a block: a
    // controller that depends on another's effect comes in the next block.
    sendControllers ({ { 22, 127 } });
    // At 127 the mode is the third one, Grain, raw value 2.
    expectRaw ("mode", 2.0, "CC 22 at 127");

    sendControllers ({ { 1, 0 } });
    expectRaw ("mode_knob", 0.0, "CC 1 at 0 in Grain");

    sendControllers ({ { 23, 127 } });
    expectRaw ("size", 100.0, "CC 23 at 127");
    expectRaw ("damping", 100.0, "CC 23 at 127");

    // Steady state on one audio thread: every block carries the mapped controllers and CC 1 (on
    // another channel), the mode moving every few blocks so that CC 1 reaches each of its
    // targets. These blocks are counted for the real-time verdict like all others.
    const auto midiBlocksBefore = tally->midiBlocks.load();
    constexpr int numMidiBlocks = 600;
    const auto streamInput = noise (64 * blockSize, seed + 62);

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int k = 0; k < numMidiBlocks; ++k)
        {
            midi.clear();
            // Each block carries five controller messages at frames 0, 100, 200, 300 and 400, with
            // values stepping with k; the CC 1 message goes on channel 2.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, (k * 5) % 128), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, (k * 11) % 128), 100);
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, (k * 3) % 128), 200);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 23, (k * 7) % 128), 300);
            // The mode value steps every 20 blocks through 0, 48 and 96; for k = 599 it is (29 %
            // 3) * 48 = 96.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, ((k / 20) % 3) * 48), 400);

            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, streamInput, channel, (k % 64) * blockSize, blockSize);

            processBlock (instance, block, midi);

            if (! findings.require (countNonFinite (block) == 0, "output not finite in block " + juce::String (k)
                                                                 + " with controller messages"))
                break;
        }
    });
    audioThread.join();

    // One block fewer than were sent, because the thread's first MIDI block is processed but not
    // counted.
    findings.require (tally->midiBlocks.load() - midiBlocksBefore == (size_t) numMidiBlocks - 1,
                      "the blocks with controller messages after the first were not counted");
    // The last mode value sent, 96, selects Grain, raw value 2.
    expectRaw ("mode", 2.0, "the blocks with controller messages (CC 22 last at 96)");

    // Plain audio blocks go on as before after the MIDI ones.
    const auto output = streamOnAudioThread (instance, noise (8 * blockSize, seed + 61), blockSize);
    findings.require (countNonFinite (output) == 0, "output not finite after the MIDI blocks");

    instance.releaseResources();
}
