#include "processor/OrvalleAudioProcessor.h"

#include "editor/OrvalleAudioProcessorEditor.h"
#include "processor/engine/ReverbTailEstimate.h"
#include "processor/store/AtomicFileWriter.h"
#include "processor/store/RegularFileReader.h"
#include "processor/store/SharedFileLock.h"
#include "processor/store/StrictUtf8.h"
#include "processor/store/XmlDepthGuard.h"

#include <algorithm>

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

    // Centre frequencies of the equaliser's peak bands (Q 1.0), band 0 to 6.
    constexpr float eqCentreHz[] { 100.0f, 250.0f, 630.0f, 1600.0f, 4000.0f, 8000.0f, 16000.0f };

    // Filter corners are held just below Nyquist: at or above it the filters would be unstable.
    // At 44.1 kHz and above every corner the parameters allow stays as it is.
    constexpr double maximumCornerRatio = 0.49;

    float cornerBelowNyquist (float frequency, double sampleRate) noexcept
    {
        return juce::jmin (frequency, (float) (maximumCornerRatio * sampleRate));
    }

    // Second-order coefficients in single precision, as plain arrays: assigning them into a
    // filter's existing coefficient object allocates nothing.
    using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;

    // One sample through a filter. A non-finite output clears the filter and lets that input
    // sample through unfiltered; the next samples are filtered from a clear state.
    inline float filterSample (juce::dsp::IIR::Filter<float>& filter, float x) noexcept
    {
        const float y = filter.processSample (x);

        if (std::isfinite (y))
            return y;

        filter.reset();
        return x;
    }

    // The filters a block runs after the engine, in order (high-pass, low-pass, equaliser bands),
    // one chain per channel.
    struct FilterChain
    {
        static constexpr size_t capacity = 9;
        std::array<std::array<juce::dsp::IIR::Filter<float>*, capacity>, 2> filters {};
        size_t length = 0;

        void add (juce::dsp::IIR::Filter<float>& left, juce::dsp::IIR::Filter<float>& right) noexcept
        {
            filters[0][length] = &left;
            filters[1][length] = &right;
            ++length;
        }

        // Each filter sees exactly the samples it would see if it ran over the whole block on its
        // own after the one before it; running them sample by sample, both channels side by side,
        // only lets the processor overlap their work.
        void run (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
        {
            if (length == 0 || numChannels <= 0)
                return;

            const int numSamples = buffer.getNumSamples();

            if (numChannels == 1)
            {
                auto* samples = buffer.getWritePointer (0);

                for (int i = 0; i < numSamples; ++i)
                {
                    float x = samples[i];

                    for (size_t f = 0; f < length; ++f)
                        x = filterSample (*filters[0][f], x);

                    samples[i] = x;
                }

                return;
            }

            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);

            for (int i = 0; i < numSamples; ++i)
            {
                float l = left[i];
                float r = right[i];

                for (size_t f = 0; f < length; ++f)
                {
                    l = filterSample (*filters[0][f], l);
                    r = filterSample (*filters[1][f], r);
                }

                left[i] = l;
                right[i] = r;
            }
        }
    };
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
      learnCompletionTarget (std::make_shared<std::atomic<OrvalleAudioProcessor*>> (this)),
      parameters (*this, &undoManager, parametersStateType, createParameterLayout()),
      presetManager (*this, parameters)
{
    for (auto& level : inputPeakLevels)   level.store (0.0f);
    for (auto& level : outputPeakLevels)  level.store (0.0f);

    loadMidiMappings();

    undoManager.setMaxNumberOfStoredUnits (30, 30);

    for (size_t band = 0; band < eqGainValues.size(); ++band)
        eqGainValues[band] = parameters.getRawParameterValue (eqIdentifiers[band]);

    cacheRawParameterValues();
}

OrvalleAudioProcessor::~OrvalleAudioProcessor()
{
    learnCompletionTarget->store (nullptr);
}

//==============================================================================
const juce::String OrvalleAudioProcessor::getName() const   { return "Orvalle"; }

void OrvalleAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate or block size no host can mean leaves everything as it was.
    if (! ReverbEngine::canPrepare (sampleRate, maximumExpectedSamplesPerBlock))
        return;

    const double previousSampleRate = currentSampleRate;
    currentSampleRate = sampleRate;

    const bool rateChanged = ! (sampleRate == previousSampleRate);

    // The filters are also set up on the very first preparation, even at the initial 44.1 kHz, so
    // that every one of them holds second-order coefficients and state from then on: a filter
    // whose order changes later sizes its state on the audio thread.
    const bool firstPreparation = preparedBlockSize == 0;

    if (rateChanged || maximumExpectedSamplesPerBlock != preparedBlockSize)
    {
        reverbEngine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
        engineSampleRate.store (reverbEngine.getSampleRate(), std::memory_order_relaxed);
        dryCopyBuffer.setSize (2, 4 * maximumExpectedSamplesPerBlock, true);
        preparedBlockSize = maximumExpectedSamplesPerBlock;
    }

    if (rateChanged || firstPreparation)
        setUpFiltersForSampleRate();
}

void OrvalleAudioProcessor::releaseResources() {}

void OrvalleAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    if (numSamples == 0)
        return;

    handleMidiControllers (midiMessages);

    const int totalIns = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int totalOuts = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = totalIns; channel < totalOuts; ++channel)
        buffer.clear (channel, 0, numSamples);

    auto engineParameters = readEngineParameters();
    const bool bypassed = engineParameters.bypass > 0.5f;
    const float highPassHz = rawValues.hpFilter->load (std::memory_order_relaxed);
    const float lowPassHz = rawValues.lpFilter->load (std::memory_order_relaxed);
    const bool highPassActive = highPassHz > 21.0f;
    const bool lowPassActive = lowPassHz < 19900.0f;

    const float inputGain = juce::Decibels::decibelsToGain (rawValues.inputGain->load (std::memory_order_relaxed));
    const float outputGain = juce::Decibels::decibelsToGain (rawValues.outputGain->load (std::memory_order_relaxed));

    // The cut-filter corners glide 5 % of the way to their parameters every block, bypassed or not.
    smoothedHighPassHz += (highPassHz - smoothedHighPassHz) * 0.05f;
    smoothedLowPassHz += (lowPassHz - smoothedLowPassHz) * 0.05f;
    tuneCutFilters();

    if (! bypassed)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), inputGain, numSamples);

    inputPeakLevels[0].store (totalIns >= 1 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f);
    inputPeakLevels[1].store (totalIns >= 2 ? buffer.getMagnitude (1, 0, numSamples) : 0.0f);

    // While a cut filter runs, the engine runs fully wet and the dry signal is blended back after
    // the filters and the equaliser, from this copy. A non-finite sample is copied as silence, as
    // the engine takes it.
    const bool dryCopyMade = ! bypassed && (highPassActive || lowPassActive);

    if (dryCopyMade)
    {
        if (dryCopyBuffer.getNumChannels() < buffer.getNumChannels() || dryCopyBuffer.getNumSamples() < numSamples)
            dryCopyBuffer.setSize (juce::jmax (dryCopyBuffer.getNumChannels(), buffer.getNumChannels()),
                                   juce::jmax (dryCopyBuffer.getNumSamples(), numSamples));

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* source = buffer.getReadPointer (channel);
            auto* copy = dryCopyBuffer.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
                copy[i] = std::isfinite (source[i]) ? source[i] : 0.0f;
        }
    }

    double tempo = 120.0;

    if (auto* currentPlayHead = getPlayHead())
        if (const auto position = currentPlayHead->getPosition())
            if (const auto bpm = position->getBpm())
                tempo = *bpm;

    hostBpm.store (tempo, std::memory_order_relaxed);
    engineParameters.hostBpm = tempo;
    engineParameters.dryCopyMade = dryCopyMade;
    reverbEngine.updateParameters (engineParameters);

    if (totalOuts >= 2 && totalIns >= 2)
    {
        reverbEngine.processChannel (buffer.getReadPointer (0), buffer.getWritePointer (0), numSamples, 0.0f);
        reverbEngine.processChannel (buffer.getReadPointer (1), buffer.getWritePointer (1), numSamples, 1.0f);
    }
    else if (totalIns >= 1)
    {
        reverbEngine.processChannel (buffer.getReadPointer (0), buffer.getWritePointer (0), numSamples, 0.0f);

        if (totalOuts >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    }

    if (! bypassed)
    {
        const int filteredChannels = juce::jmin (totalIns, 2);

        // The active cut filters, then the equaliser bands that run this block.
        FilterChain chain;

        if (highPassActive)
            chain.add (highPassFilters[0], highPassFilters[1]);

        if (lowPassActive)
            chain.add (lowPassFilters[0], lowPassFilters[1]);

        std::array<size_t, 7> bands {};
        const auto numBands = updateEqualiserBands (bands);

        for (size_t k = 0; k < numBands; ++k)
            chain.add (eqFilters[0][bands[k]], eqFilters[1][bands[k]]);

        chain.run (buffer, filteredChannels);

        if (dryCopyMade)
        {
            const float m = (engineParameters.wetLock > 0.5f ? 100.0f : engineParameters.mix) / 100.0f;

            for (int channel = 0; channel < filteredChannels; ++channel)
            {
                const auto* dry = dryCopyBuffer.getReadPointer (channel);
                auto* out = buffer.getWritePointer (channel);

                for (int i = 0; i < numSamples; ++i)
                    out[i] = (1.0f - m) * dry[i] + m * out[i];
            }
        }

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), outputGain, numSamples);
    }

    outputPeakLevels[0].store (totalOuts >= 1 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f);
    outputPeakLevels[1].store (totalOuts >= 2 ? buffer.getMagnitude (1, 0, numSamples) : 0.0f);
}

//==============================================================================
void OrvalleAudioProcessor::cacheRawParameterValues()
{
    auto raw = [this] (const char* identifier)
    {
        auto* value = parameters.getRawParameterValue (identifier);
        jassert (value != nullptr);
        return value;
    };

    rawValues.bypass       = raw ("bypass");
    rawValues.color        = raw ("color");
    rawValues.mode         = raw ("mode");
    rawValues.freeze       = raw ("freeze");
    rawValues.tempoSync    = raw ("tempo_sync");
    rawValues.syncRate     = raw ("sync_rate");
    rawValues.decay        = raw ("decay");
    rawValues.size         = raw ("size");
    rawValues.mix          = raw ("mix");
    rawValues.wetLock      = raw ("wet_lock");
    rawValues.stereoDrift  = raw ("stereo_drift");
    rawValues.predelay     = raw ("predelay");
    rawValues.modeKnob     = raw ("mode_knob");
    rawValues.width        = raw ("width");
    rawValues.damping      = raw ("damping");
    rawValues.pitch        = raw ("pitch");
    rawValues.modRate      = raw ("mod_rate");
    rawValues.modDepth     = raw ("mod_depth");
    rawValues.modAmount    = raw ("mod_amount");
    rawValues.modPan       = raw ("mod_pan");
    rawValues.inputGain    = raw ("inputGain");
    rawValues.outputGain   = raw ("outputGain");
    rawValues.hpFilter     = raw ("hpFilter");
    rawValues.lpFilter     = raw ("lpFilter");
    rawValues.dampHfFreq   = raw ("damp_hf_freq");
    rawValues.dampHfShelf  = raw ("damp_hf_shelf");
    rawValues.dampLfFreq   = raw ("damp_lf_freq");
    rawValues.dampLfMult   = raw ("damp_lf_mult");
    rawValues.diffEarly    = raw ("diff_early");
    rawValues.diffLate     = raw ("diff_late");
    rawValues.grainDensity = raw ("grain_density");
    rawValues.grainScatter = raw ("grain_scatter");
    rawValues.grainPitch   = raw ("grain_pitch");
    rawValues.grainBlend   = raw ("grain_blend");
}

ReverbEngineParameters OrvalleAudioProcessor::readEngineParameters() const noexcept
{
    auto read = [] (const std::atomic<float>* value)   { return value->load (std::memory_order_relaxed); };

    ReverbEngineParameters p;
    p.bypass       = read (rawValues.bypass);
    p.color        = read (rawValues.color);
    p.mode         = read (rawValues.mode);
    p.freeze       = read (rawValues.freeze);
    p.tempoSync    = read (rawValues.tempoSync);
    p.syncRate     = read (rawValues.syncRate);
    p.decay        = read (rawValues.decay);
    p.size         = read (rawValues.size);
    p.mix          = read (rawValues.mix);
    p.wetLock      = read (rawValues.wetLock);
    p.stereoDrift  = read (rawValues.stereoDrift);
    p.predelay     = read (rawValues.predelay);
    p.modeKnob     = read (rawValues.modeKnob);
    p.width        = read (rawValues.width);
    p.damping      = read (rawValues.damping);
    p.pitch        = read (rawValues.pitch);
    p.modRate      = read (rawValues.modRate);
    p.modDepth     = read (rawValues.modDepth);
    p.modAmount    = read (rawValues.modAmount);
    p.modPan       = read (rawValues.modPan);
    p.dampHfFreq   = read (rawValues.dampHfFreq);
    p.dampHfShelf  = read (rawValues.dampHfShelf);
    p.dampLfFreq   = read (rawValues.dampLfFreq);
    p.dampLfMult   = read (rawValues.dampLfMult);
    p.diffEarly    = read (rawValues.diffEarly);
    p.diffLate     = read (rawValues.diffLate);
    p.grainDensity = read (rawValues.grainDensity);
    p.grainScatter = read (rawValues.grainScatter);
    p.grainPitch   = read (rawValues.grainPitch);
    p.grainBlend   = read (rawValues.grainBlend);
    return p;
}

void OrvalleAudioProcessor::setUpFiltersForSampleRate()
{
    const double fs = currentSampleRate;

    for (auto& filter : highPassFilters)
    {
        *filter.coefficients = Coefficients::makeHighPass (fs, cornerBelowNyquist (20.0f, fs));
        filter.reset();
    }

    for (auto& filter : lowPassFilters)
    {
        *filter.coefficients = Coefficients::makeLowPass (fs, cornerBelowNyquist (20000.0f, fs));
        filter.reset();
    }

    for (auto& channelBands : eqFilters)
    {
        for (size_t band = 0; band < channelBands.size(); ++band)
        {
            *channelBands[band].coefficients = Coefficients::makePeakFilter (fs, cornerBelowNyquist (eqCentreHz[band], fs), 1.0f, 1.0f);
            channelBands[band].reset();
        }
    }

    lastEqGainDb.fill (0.0f);

    // The next block computes the cut filters' coefficients for its corners afresh.
    highPassCoefficientHz = -1.0f;
    lowPassCoefficientHz = -1.0f;
}

void OrvalleAudioProcessor::tuneCutFilters()
{
    // Computed into the filters' existing coefficient storage (no allocation), and only when the
    // corner has moved, which gives the same coefficients as computing them every block.
    const float highPassHz = cornerBelowNyquist (juce::jmax (smoothedHighPassHz, 20.0f), currentSampleRate);
    const float lowPassHz = cornerBelowNyquist (juce::jmax (smoothedLowPassHz, 500.0f), currentSampleRate);

    if (highPassHz != highPassCoefficientHz)
    {
        highPassCoefficientHz = highPassHz;
        const auto coefficients = Coefficients::makeHighPass (currentSampleRate, highPassHz);

        for (auto& filter : highPassFilters)
            *filter.coefficients = coefficients;
    }

    if (lowPassHz != lowPassCoefficientHz)
    {
        lowPassCoefficientHz = lowPassHz;
        const auto coefficients = Coefficients::makeLowPass (currentSampleRate, lowPassHz);

        for (auto& filter : lowPassFilters)
            *filter.coefficients = coefficients;
    }
}

size_t OrvalleAudioProcessor::updateEqualiserBands (std::array<size_t, 7>& bandsToRun)
{
    const auto highestCorner = (float) (maximumCornerRatio * currentSampleRate);
    size_t numBands = 0;

    for (size_t band = 0; band < eqGainValues.size(); ++band)
    {
        // A band whose centre lies too close to (or above) Nyquist cannot be built stably.
        if (eqCentreHz[band] > highestCorner)
            continue;

        const float gainDb = eqGainValues[band]->load (std::memory_order_relaxed);

        if (std::abs (gainDb) < 0.1f)
        {
            if (std::abs (lastEqGainDb[band]) >= 0.1f)
            {
                eqFilters[0][band].reset();
                eqFilters[1][band].reset();
                lastEqGainDb[band] = 0.0f;
            }

            continue;
        }

        if (std::abs (gainDb - lastEqGainDb[band]) > 0.05f)
        {
            eqFilters[0][band].reset();
            eqFilters[1][band].reset();
            lastEqGainDb[band] = gainDb;

            const auto coefficients = Coefficients::makePeakFilter (currentSampleRate, eqCentreHz[band], 1.0f,
                                                                    std::pow (10.0f, gainDb / 20.0f));
            *eqFilters[0][band].coefficients = coefficients;
            *eqFilters[1][band].coefficients = coefficients;
        }

        bandsToRun[numBands++] = band;
    }

    return numBands;
}

// What the current settings can still sound once the input stops (infinite while frozen), from
// the parameters' raw values, the tempo the engine last ran at and the rate it is prepared for:
// lock-free and allocation-free, since hosts ask on any thread. Hosts ask again when they need
// it, so a change of the tail is never signalled to them.
double OrvalleAudioProcessor::getTailLengthSeconds() const
{
    auto values = readEngineParameters();
    values.hostBpm = hostBpm.load (std::memory_order_relaxed);
    return ReverbTailEstimate::seconds (values, engineSampleRate.load (std::memory_order_relaxed));
}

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

    // Text that is not strict UTF-8 cannot be decoded. It must not reach the XML parser either:
    // a multi-byte sequence cut off by the end of the text makes it read past the end, and a
    // name holding an over-long form or a surrogate would be saved back as other bytes, in a
    // block that no longer restores.
    if (! StrictUtf8::isValid (bytes + headerSize, textLength))
        return {};

    const auto text = juce::String::fromUTF8 (bytes + headerSize, textLength);

    if (! XmlDepthGuard::accepts (text))
        return {};

    auto xml = juce::parseXML (text);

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

namespace
{
    // Reads a controller number the way atoi does (leading white space, an optional sign, the
    // digits up to the first non-digit; no digits gives 0), except that a value too large for
    // any controller stays too large instead of wrapping round into 0..127.
    int parseControllerNumber (const juce::String& text)
    {
        constexpr int tooLarge = 1000;
        auto p = text.getCharPointer();

        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
            ++p;

        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        int value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (tooLarge, value * 10 + (int) (*p - '0'));

        return negative ? -value : value;
    }

    using ParameterToController = std::map<juce::String, int>;
    using ControllerToParameters = std::map<int, std::vector<juce::String>>;

    void removeFromList (ControllerToParameters& controllerToParameters, int controllerNumber,
                         const juce::String& parameterID)
    {
        auto entry = controllerToParameters.find (controllerNumber);

        if (entry == controllerToParameters.end())
            return;

        auto& list = entry->second;
        list.erase (std::remove (list.begin(), list.end(), parameterID), list.end());

        if (list.empty())
            controllerToParameters.erase (entry);
    }

    // Moves the parameter off its controller, if it has one, and onto the new one, at the end of
    // its list; a negative controller number only removes it.
    void moveParameter (ParameterToController& parameterToController, ControllerToParameters& controllerToParameters,
                        const juce::String& parameterID, int controllerNumber)
    {
        if (const auto previous = parameterToController.find (parameterID); previous != parameterToController.end())
        {
            removeFromList (controllerToParameters, previous->second, parameterID);
            parameterToController.erase (previous);
        }

        if (controllerNumber < 0)
            return;

        parameterToController[parameterID] = controllerNumber;
        controllerToParameters[controllerNumber].push_back (parameterID);
    }

    // Reads the mappings file into the two (empty) maps. A file that is there but does not hold
    // a mappings document (it cannot be read, does not parse, or has another root) is unreadable;
    // an empty file holds no mappings.
    RegularFileReader::Outcome readMidiMappingsFile (const juce::File& file, ParameterToController& parameterToController,
                                                     ControllerToParameters& controllerToParameters)
    {
        using Outcome = RegularFileReader::Outcome;

        // Decoded to a string first: the parser reads a file's bytes as they stand, and a
        // multi-byte sequence cut off by the end of the file makes it read past the end. Text
        // that is not UTF-8 is taken as Windows-1252, as JUCE does for every other text file.
        juce::String text;
        const auto outcome = RegularFileReader::readText (file, text);

        if (outcome != Outcome::read || text.trim().isEmpty())
            return outcome;

        if (! XmlDepthGuard::accepts (text))
            return Outcome::unreadable;

        auto xml = juce::parseXML (text);

        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("OrvalleMidiMappings"))
            return Outcome::unreadable;

        for (auto* element : xml->getChildIterator())
        {
            if (! element->getTagName().equalsIgnoreCase ("Map"))
                continue;

            const auto parameterID = element->getStringAttribute ("param");

            if (! element->hasAttribute ("cc"))
                continue;

            const auto controllerNumber = parseControllerNumber (element->getStringAttribute ("cc"));

            if (controllerNumber < 0 || controllerNumber > 127 || parameterID.isEmpty())
                continue;

            // A parameter named again keeps its earlier controller's list entry too.
            parameterToController[parameterID] = controllerNumber;
            controllerToParameters[controllerNumber].push_back (parameterID);
        }

        return outcome;
    }
}

void OrvalleAudioProcessor::loadMidiMappings()
{
    ParameterToController readParameters;
    ControllerToParameters readControllers;

    if (readMidiMappingsFile (getMidiMappingsFile(), readParameters, readControllers) != RegularFileReader::Outcome::read)
        return;

    const juce::ScopedLock lock (midiMappingLock);
    parameterToController.swap (readParameters);
    controllerToParameters.swap (readControllers);
}

std::unique_ptr<juce::XmlElement> OrvalleAudioProcessor::createMidiMappingsXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("OrvalleMidiMappings");

    const juce::ScopedLock lock (midiMappingLock);

    for (const auto& [parameterID, controllerNumber] : parameterToController)
    {
        auto* map = root->createNewChildElement ("Map");
        map->setAttribute ("param", parameterID);
        map->setAttribute ("cc", controllerNumber);
    }

    return root;
}

void OrvalleAudioProcessor::saveMidiMappings()
{
    const auto file = getMidiMappingsFile();
    file.getParentDirectory().createDirectory();

    // Another instance may have written the file since this one read it: this instance's own
    // changes go on top of what it holds now, and the maps then hold what is written. No other
    // process changes the file between this read and the replace. The maps are built apart and
    // only swapped in under midiMappingLock, so the audio thread never waits for the disk or for
    // the building.
    const SharedFileLock fileLock (file);
    ParameterToController storedParameters;
    ControllerToParameters storedControllers;

    switch (readMidiMappingsFile (file, storedParameters, storedControllers))
    {
        case RegularFileReader::Outcome::unreadable:
            // Writing over it would lose whatever it holds; the maps keep the changes in memory
            // and the next write tries again.
            return;

        case RegularFileReader::Outcome::read:
        {
            for (const auto& change : unsavedMidiMappingChanges)
                moveParameter (storedParameters, storedControllers, change.parameterID, change.controllerNumber);

            const juce::ScopedLock lock (midiMappingLock);
            parameterToController.swap (storedParameters);
            controllerToParameters.swap (storedControllers);
            break;
        }

        case RegularFileReader::Outcome::missing:
            break;
    }

    const auto text = createMidiMappingsXml()->toString();

    // A failure is quiet: the maps keep the change in memory.
    if (AtomicFileWriter::replaceWithText (file, text))
        unsavedMidiMappingChanges.clear();
}

void OrvalleAudioProcessor::changeMidiMapping (const juce::String& parameterID, int controllerNumber)
{
    {
        const juce::ScopedLock lock (midiMappingLock);
        moveParameter (parameterToController, controllerToParameters, parameterID, controllerNumber);
    }

    // Each change sets the parameter's controller outright, so only its latest one counts.
    auto& changes = unsavedMidiMappingChanges;
    changes.erase (std::remove_if (changes.begin(), changes.end(),
                                   [&parameterID] (const MidiMappingChange& earlier) { return earlier.parameterID == parameterID; }),
                   changes.end());
    changes.push_back ({ parameterID, controllerNumber });

    saveMidiMappings();
}

void OrvalleAudioProcessor::removeMidiMapping (const juce::String& parameterID)
{
    {
        const juce::ScopedLock lock (midiMappingLock);

        if (parameterToController.count (parameterID) == 0)
            return;
    }

    changeMidiMapping (parameterID, MidiMappingChange::removed);
}

void OrvalleAudioProcessor::handleMidiControllers (const juce::MidiBuffer& midiMessages)
{
    // Works on the raw bytes: building a juce::MidiMessage for a long system-exclusive event
    // would allocate on the audio thread.
    for (const auto event : midiMessages)
    {
        if (event.numBytes < 3 || (event.data[0] & 0xf0) != 0xb0)
            continue;

        const int controllerNumber = event.data[1];
        const float value = (float) event.data[2] / 127.0f;

        if (midiLearnActive.load())
        {
            juce::String target;

            {
                const juce::ScopedLock lock (midiMappingLock);
                target = midiLearnParameterID;
            }

            // The exchange makes one arming give at most one completion, and skips one the
            // editor has just cancelled.
            if (target.isNotEmpty() && midiLearnActive.exchange (false))
                postLearnCompletion (std::move (target), controllerNumber);

            continue;
        }

        // The mapped parameters are resolved under the lock a batch at a time and set after it
        // is released; a list longer than one batch (a mappings file can name one parameter any
        // number of times) takes several.
        for (size_t firstIndex = 0;; firstIndex += MappedParameterBatch::capacity)
        {
            const auto batch = collectMappedParameters (controllerNumber, firstIndex);

            if (! batch.controllerIsMapped)
            {
                if (controllerNumber == 1 && firstIndex == 0)
                    driveControllerOneFallback (value);

                break;
            }

            for (size_t i = 0; i < batch.size; ++i)
                batch.parameters[i]->setValueNotifyingHost (value);

            if (! batch.hasMore)
                break;
        }
    }
}

OrvalleAudioProcessor::MappedParameterBatch OrvalleAudioProcessor::collectMappedParameters (int controllerNumber,
                                                                                          size_t firstIndex) const
{
    MappedParameterBatch batch;

    const juce::ScopedLock lock (midiMappingLock);
    const auto entry = controllerToParameters.find (controllerNumber);

    if (entry == controllerToParameters.end())
        return batch;

    const auto& list = entry->second;
    const auto end = std::min (list.size(), firstIndex + MappedParameterBatch::capacity);
    batch.controllerIsMapped = true;
    batch.hasMore = end < list.size();

    // The tree's look-up by identifier compares strings in its map and copies nothing.
    for (auto index = firstIndex; index < end; ++index)
        if (auto* parameter = parameters.getParameter (list[index]))
            batch.parameters[batch.size++] = parameter;

    return batch;
}

void OrvalleAudioProcessor::driveControllerOneFallback (float value)
{
    const auto mode = (int) rawValues.mode->load();
    const char* target = mode == 2 ? "mode_knob" : mode == 1 ? "size" : "decay";

    if (auto* parameter = parameters.getParameter (target))
        parameter->setValueNotifyingHost (value);
}

void OrvalleAudioProcessor::postLearnCompletion (juce::String parameterID, int controllerNumber)
{
    // Only the token, the identifier and the number travel: the callback is read on the message
    // thread, so nothing the editor made can end its life on the audio thread.
    juce::MessageManager::callAsync ([token = learnCompletionTarget,
                                      parameterID = std::move (parameterID),
                                      controllerNumber]
    {
        auto* processor = token->load();

        if (processor == nullptr)
            return;

        std::function<void (int)> callback;

        {
            const juce::ScopedLock lock (processor->midiMappingLock);
            callback = processor->onMidiLearned;
        }

        processor->applyLearnedController (parameterID, callback, controllerNumber);
    });
}

void OrvalleAudioProcessor::applyLearnedController (const juce::String& parameterID,
                                                    const std::function<void (int)>& callback,
                                                    int controllerNumber)
{
    changeMidiMapping (parameterID, controllerNumber);

    if (callback)
        callback (controllerNumber);
}
