/*
 * The plug-in window. The constructor builds every control, binds the continuous ones to the
 * processor's parameter tree through attachments, and resized() places everything by scaling fixed
 * design coordinates by width / designWidth. Changes to the four switch-like parameters may arrive
 * on any thread; they reach the controls as posted messages checked against a safe pointer. A 33
 * ms timer feeds the visualiser and the meters and closes undo transactions. Edit and EQ popups
 * are created on their first click and only toggled afterwards. MIDI learn arms the processor with
 * a callback that outlives no component. A/B compare swaps whole processor states. The window's
 * size ratio and the tooltip switch are kept in the settings file.
 */
#include "editor/OrvalleAudioProcessorEditor.h"

#include <BinaryData.h>

#include "editor/BypassOverlay.h"
#include "editor/EmbeddedImages.h"
#include "editor/GraphicEQPopup.h"
#include "editor/ModEditPopup.h"
#include "editor/ValueFormatters.h"
#include "resources/EmbeddedFonts.h"

#include <cmath>

namespace
{
    using Editor = OrvalleAudioProcessorEditor;
    using EditorPointer = juce::Component::SafePointer<OrvalleAudioProcessorEditor>;

    // A function-local static, so the override exists before any editor is built and is shared by
    // every editor in the process. An empty File means the system folder is used.
    juce::File& settingsFolderOverride()
    {
        static juce::File folder;
        return folder;
    }

    // Every option is set explicitly. Both settings files are opened from these options,
    // EditorSettings flipping commonToAllUsers for the per-user one. Changes are written 3 s after
    // they are made, as XML, without a process lock.
    juce::PropertiesFile::Options createSettingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Orvalle";
        options.filenameSuffix = "settings";
        options.folderName = {};
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = true;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;

        // An absolute folder name takes the place of the system folder for both files.
        if (settingsFolderOverride() != juce::File())
            options.folderName = settingsFolderOverride().getFullPathName();

        return options;
    }

    // The size ratio read from the settings: limited to the window's range, 0.5 when unusable.
    float limitSizeRatio (double stored)
    {
        // A NaN compares false against both limits and would pass through jlimit unchanged, so it
        // is replaced first.
        if (std::isnan (stored))
            return 0.5f;

        // The same range as the constrainer's size limits. For example, 1.7 gives 1.0, 0.1 gives
        // 0.25 and an infinite value gives one of the two ends.
        return (float) juce::jlimit (0.25, 1.0, stored);
    }

    juce::Image imageFromMemory (const void* data, int size)
    {
        // Every picture goes through EmbeddedImages, so it is decoded once, shared with other
        // windows and kept after this window closes.
        return EmbeddedImages::get (data, size);
    }

    juce::Typeface::Ptr createCaptionTypeface()
    {
        // A fresh typeface pointer on each call. setupLabel, setupCaptionLabel and resized each
        // take one.
        return EmbeddedFonts::createTypeface (EmbeddedFonts::Role::bold);
    }

    // The switch listener's message: applies a switch parameter's new value on the message thread.
    class SwitchChangeMessage : public juce::Message
    {
    public:
        // Copies of the identifier and value, because the message may be delivered after the
        // listener's arguments are gone.
        SwitchChangeMessage (EditorPointer target, const juce::String& id, float newValue)
            : editor (target), parameterID (id), value (newValue)
        {
        }

        // Runs on the message thread. The editor may have been deleted between posting and
        // delivery, which the safe pointer reports as null.
        void messageCallback() override
        {
            if (editor == nullptr)
                return;

            if (parameterID == "mode")
            {
                // The value is the parameter's plain value, so the mode arrives as 0, 1 or 2. The
                // state is set before updateModeUI because that method reads it back from the
                // switch.
                editor->modeSwitch.setState ((int) value);
                editor->updateModeUI();
            }
            else if (parameterID == "freeze")
            {
                editor->freezeButton.setActive (value > 0.5f);
            }
            else if (parameterID == "color")
            {
                // The reverse state and the sync-rate menu follow the same parameter, as in
                // onReverseChanged.
                editor->reverseToggle.setState (value > 0.5f ? 1 : 0);
                editor->syncRateCombo.setVisible (value > 0.5f);
            }
            else if (parameterID == "bypass")
            {
                // The power switch is inverted against the parameter: state 1 means the plug-in is
                // not bypassed.
                editor->powerToggle.setState (value < 0.5f ? 1 : 0);
            }
        }

    private:
        EditorPointer editor;
        juce::String parameterID;
        float value;
    };

    // The texts of the thirty tooltip listeners, by listener number.
    constexpr const char* tooltipTexts[30] {
        "DECAY: Controls reverb tail length",
        "SIZE: Room/tank size for reverb character",
        "PRE-DELAY: Gap before reverb onset (0-500ms)",
        "MOD: Tank modulation depth - adds movement and richness",
        "MIX: Dry/wet blend of the reverb",
        "Mode control: Diffusion / Grain Size",
        "DAMPING: High-frequency absorption of reverb tail",
        "MODE: Space (Hall/Room/Chamber) / Plate / Granular",
        "FREEZE: Hold reverb tail infinitely",
        "FWD/REV: Normal or reverse reverb (backwards swell)",
        "BYPASS: Toggle effect on/off",
        "PREV: Load previous preset",
        "NEXT: Load next preset",
        "SAVE: Save current settings as preset",
        "DELETE: Delete current preset",
        "A/B Compare: Switch to state A",
        "A/B Compare: Switch to state B",
        "Click for About and Plugin Info",
        "IN: Input trim gain (-24 to +24 dB)",
        "OUT: Output trim gain (-24 to +24 dB)",
        "WIDTH: Stereo spread - left=mono, center=normal, right=wide",
        "SHIMMER: Pitch-shifted feedback - left=down, center=off, right=up",
        "HP: High-pass filter cutoff (20-500 Hz)",
        "LP: Low-pass filter cutoff (5k-20k Hz)",
        "UNDO: Revert last parameter change",
        "REDO: Restore previously undone change",
        "DICE: Randomize parameters for new sounds",
        "FAVORITE: Add or remove preset from favorites",
        "EQ: 7-band graphic equalizer for wet signal",
        "WET: Lock mix to 100% for aux/send use"
    };

    template <size_t... index>
    std::array<TooltipMouseListener, 30> makeTooltipListeners (juce::Label& bar, const bool& enabled,
                                                               std::index_sequence<index...>)
    {
        // Expands the indices 0 to 29 into one listener per text, so the whole array is built in
        // the member initializer. Listener i shows tooltipTexts[i], and the constructor attaches
        // it to the matching control (for example 18 to the input trim and 28 to the EQ button).
        // Each listener holds the bar and the enabled flag by reference.
        return { TooltipMouseListener (bar, enabled, tooltipTexts[index])... };
    }

    // Popup rows: caption, parameter, and either a formatter or a suffix.
    struct PopupRow
    {
        const char* caption;
        const char* parameterID;
        // When null, bindPopupRows uses suffix instead. Every row below sets exactly one of the
        // two.
        juce::String (*formatter) (double);
        const char* suffix;
    };

    // Row order is the slider order in the popup. These captions equal ModEditPopup's defaults,
    // which is why onModEditClicked never recaptions its popup.
    constexpr PopupRow modRows[] {
        { "RATE",   "mod_rate",   ValueFormatters::modRateText, nullptr },
        { "DEPTH",  "mod_depth",  nullptr, " %" },
        { "AMOUNT", "mod_amount", nullptr, " %" },
        { "PAN",    "mod_pan",    nullptr, " %" } };

    constexpr PopupRow dampRows[] {
        { "HF FREQ",  "damp_hf_freq",  ValueFormatters::hfFreqText,  nullptr },
        { "HF SHELF", "damp_hf_shelf", ValueFormatters::hfShelfText, nullptr },
        { "LF FREQ",  "damp_lf_freq",  ValueFormatters::lfFreqText,  nullptr },
        { "LF MULT",  "damp_lf_mult",  ValueFormatters::lfMultText,  nullptr } };

    // Only two rows; onDiffEditClicked hides the popup's rows 2 and 3 and gives it a shorter
    // panel.
    constexpr PopupRow diffRows[] {
        { "EARLY", "diff_early", nullptr, " %" },
        { "LATE",  "diff_late",  nullptr, " %" } };

    constexpr PopupRow grainRows[] {
        { "DENSITY", "grain_density", nullptr, " %" },
        { "SCATTER", "grain_scatter", nullptr, " %" },
        { "PITCH",   "grain_pitch",   ValueFormatters::grainPitchText, nullptr },
        { "BLEND",   "grain_blend",   nullptr, " %" } };

    // Indexed by band, in the same order as GraphicEQPopup's sliders and frequency captions.
    constexpr const char* eqParameterIDs[] { "eq_100", "eq_250", "eq_630", "eq_1k6", "eq_4k", "eq_8k", "eq_16k" };

    // Shared by all editors in the process and read each time learning is armed, so a test's new
    // value applies from the next arming.
    int midiLearnTimeoutMilliseconds = 10000;
}

//==============================================================================
// May run on any thread: only posts.
void OrvalleAudioProcessorEditor::SwitchParameterListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    (new SwitchChangeMessage (EditorPointer (&editor), parameterID, newValue))->post();
}

//==============================================================================
void OrvalleAudioProcessorEditor::setSettingsFolderForTesting (const juce::File& folder)
{
    // Read by createSettingsOptions in the constructor, so only editors built afterwards use it.
    settingsFolderOverride() = folder;
}

juce::File OrvalleAudioProcessorEditor::getSettingsFolderForTesting()
{
    return settingsFolderOverride();
}

void OrvalleAudioProcessorEditor::setMidiLearnTimeoutForTesting (int milliseconds)
{
    midiLearnTimeoutMilliseconds = milliseconds;
}

void orvalleSetEditorSettingsFolderForTesting (const char* path)
{
    // A null or empty path clears the override. Any other path is read as UTF-8.
    OrvalleAudioProcessorEditor::setSettingsFolderForTesting (path != nullptr && *path != 0 ? juce::File (juce::CharPointer_UTF8 (path))
                                                                                           : juce::File());
}

//==============================================================================
OrvalleAudioProcessorEditor::OrvalleAudioProcessorEditor (OrvalleAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      tooltipListeners (makeTooltipListeners (tooltipBar, tooltipsEnabled, std::make_index_sequence<30>()))
{
    eqButtonLookAndFeel.icon = EQButtonLookAndFeel::createWhiteIcon (imageFromMemory (BinaryData::Adjust_png, BinaryData::Adjust_pngSize));

    // The MIDI-learn menu takes this look through createMidiLearnMenu; the destructor dismisses
    // the menu while the look still exists.
    midiLearnMenuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000));
    midiLearnMenuLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    midiLearnMenuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff3c3c3c));
    midiLearnMenuLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
    midiLearnMenuLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffffffff));

    // Colours for the sync-rate box and for the list it pops up.
    syncComboLookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff000000));
    syncComboLookAndFeel.setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    syncComboLookAndFeel.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    syncComboLookAndFeel.setColour (juce::ComboBox::arrowColourId, juce::Colour (0x99ffffff));
    syncComboLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000));
    syncComboLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    syncComboLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff333344));
    syncComboLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));

    // Only stores the options; the files are opened on the first getSettingsFile call.
    editorSettings.setStorageParameters (createSettingsOptions());

    // Pictures: decoded once by the image cache and shared by all knobs and open windows.
    backgroundImage = imageFromMemory (BinaryData::Background_png, BinaryData::Background_pngSize);

    // All seven knob strips are the same picture, taken from the cache after the first decode.
    for (auto& strip : knobStripImages)
        strip = imageFromMemory (BinaryData::KNOB_png, BinaryData::KNOB_pngSize);

    modeSwitchImage = imageFromMemory (BinaryData::MODE_png, BinaryData::MODE_pngSize);
    reverseToggleImage = imageFromMemory (BinaryData::ONOFF_png, BinaryData::ONOFF_pngSize);
    // Each strip holds 120 frames.
    knobFrameCounts.fill (120);

    // Knobs.
    FilmStripKnobWithPopup* const knobs[] { &decayKnob, &sizeKnob, &predelayKnob, &stereoDriftKnob,
                                            &mixKnob, &modeKnob, &dampingKnob };

    // The knobs array's order is the index into knobStripImages and knobFrameCounts.
    for (size_t i = 0; i < std::size (knobs); ++i)
        knobs[i]->setFilmStrip (knobStripImages[i], knobFrameCounts[i]);

    // First pass; it is repeated at the end of the attachment step, since each attachment replaced
    // its slider's value text.
    installValueFormatters();

    for (auto* knob : knobs)
        addAndMakeVisible (*knob);

    // Trim and filter sliders, their tooltips and captions.
    gainKnobLookAndFeel.bipolar = true;
    lowPassKnobLookAndFeel.reversed = true;

    SliderWithPopup* const smallSliders[] { &inputGainSlider, &outputGainSlider, &highPassSlider, &lowPassSlider };
    juce::LookAndFeel* const smallSliderLooks[] { &gainKnobLookAndFeel, &gainKnobLookAndFeel,
                                                  &highPassKnobLookAndFeel, &lowPassKnobLookAndFeel };
    const char* const smallSliderSuffixes[] { " dB", " dB", " Hz", " Hz" };

    // Rotary drag with no text box, so a value shows only in the bubble while the control is held.
    // The look set here is cleared again in the destructor.
    for (size_t i = 0; i < std::size (smallSliders); ++i)
    {
        auto& slider = *smallSliders[i];
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (slider);
        slider.setLookAndFeel (smallSliderLooks[i]);
        slider.setTextValueSuffix (smallSliderSuffixes[i]);
    }

    // Tooltip numbers 18, 19, 22 and 23 are the IN, OUT, HP and LP texts.
    inputGainSlider.addMouseListener (&tooltipListeners[18], true);
    outputGainSlider.addMouseListener (&tooltipListeners[19], true);
    highPassSlider.addMouseListener (&tooltipListeners[22], true);
    lowPassSlider.addMouseListener (&tooltipListeners[23], true);

    const char* const smallSliderCaptions[] { "IN", "OUT", "HP", "LP" };

    // Captions with a base size of 28, rescaled on each resize by applyScaledFonts.
    for (size_t i = 0; i < smallSliderLabels.size(); ++i)
        setupCaptionLabel (smallSliderLabels[i], smallSliderCaptions[i]);

    // Switch-like controls, with their initial states from the parameters.
    auto rawValue = [this] (const char* id) { return audioProcessor.parameters.getRawParameterValue (id)->load(); };

    modeSwitch.setFilmStrip (modeSwitchImage, 144);
    // The mode's plain value, limited to the switch's three positions.
    modeSwitch.setState (juce::jlimit (0, 2, (int) rawValue ("mode")));
    modeSwitch.onStateChange = [this] (int index) { onModeChanged (index); };
    addAndMakeVisible (modeSwitch);

    freezeButton.icon = imageFromMemory (BinaryData::Snowflake_png, BinaryData::Snowflake_pngSize);
    freezeButton.setActive (rawValue ("freeze") > 0.5f);
    freezeButton.onClick = [this] { onFreezeClicked(); };
    addAndMakeVisible (freezeButton);
    // Kept above ordinary children. showBypassOverlay raises the overlay above it as well.
    freezeButton.setAlwaysOnTop (true);

    reverseToggle.setFilmStrip (reverseToggleImage, 141);
    // The switch's state 1 stands for a colour value above 0.5, as in SwitchChangeMessage.
    reverseToggle.setState (rawValue ("color") > 0.5f ? 1 : 0);
    reverseToggle.onStateChange = [this] (int state) { onReverseChanged (state); };
    addAndMakeVisible (reverseToggle);

    syncRateCombo.addItemList ({ "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars" }, 1);
    syncRateCombo.setLookAndFeel (&syncComboLookAndFeel);
    // Added hidden and then shown only while the colour parameter is on.
    addChildComponent (syncRateCombo);
    syncRateCombo.setVisible (rawValue ("color") > 0.5f);

    // Keeps the selection and the sync_rate parameter in step. Items are numbered from 1 by
    // addItemList.
    syncRateAttachment = std::make_unique<ComboBoxAttachment> (audioProcessor.parameters, "sync_rate", syncRateCombo);

    powerToggle.setFilmStrip (imageFromMemory (BinaryData::BYPASS_BTN_png, BinaryData::BYPASS_BTN_pngSize), 206);
    // Inverted: a bypassed plug-in shows state 0.
    powerToggle.setState (rawValue ("bypass") > 0.5f ? 0 : 1);
    powerToggle.onStateChange = [this] (int state) { onBypassChanged (state); };
    addAndMakeVisible (powerToggle);

    // The overlay gets its bounds in resized(), which the setSize call at the end of this
    // constructor triggers.
    if (rawValue ("bypass") > 0.5f)
        showBypassOverlay();

    // Attachments, then the value texts again: each slider attachment replaced its slider's.
    const std::pair<const char*, juce::Slider*> bindings[] {
        { "decay", &decayKnob }, { "size", &sizeKnob }, { "predelay", &predelayKnob },
        { "stereo_drift", &stereoDriftKnob }, { "mix", &mixKnob }, { "mode_knob", &modeKnob },
        { "damping", &dampingKnob }, { "inputGain", &inputGainSlider }, { "outputGain", &outputGainSlider },
        { "hpFilter", &highPassSlider }, { "lpFilter", &lowPassSlider }, { "width", &widthSlider },
        { "pitch", &pitchSlider } };

    // Entry i fills sliderAttachments[i]. A parameter missing from the tree leaves that slot null
    // and the control unbound.
    for (size_t i = 0; i < std::size (bindings); ++i)
        if (audioProcessor.parameters.getParameter (bindings[i].first) != nullptr)
            sliderAttachments[i] = std::make_unique<SliderAttachment> (audioProcessor.parameters, bindings[i].first,
                                                                       *bindings[i].second);

    // Keeps the WET toggle and the wet_lock parameter in step.
    wetLockAttachment = std::make_unique<ButtonAttachment> (audioProcessor.parameters, "wet_lock", wetButton);

    // Second pass, after every attachment has replaced its slider's value text.
    installValueFormatters();

    // Right-clicks open the MIDI-learn menu.
    auto onControlRightClicked = [this] (juce::Component* control, const juce::String& parameterID)
    {
        // One handler for every learnable control; the control passes itself and its parameter
        // identifier.
        showMidiLearnMenu (control, parameterID);
    };

    const std::pair<FilmStripKnobWithPopup*, const char*> learnableKnobs[] {
        { &decayKnob, "decay" }, { &sizeKnob, "size" }, { &predelayKnob, "predelay" },
        { &stereoDriftKnob, "stereo_drift" }, { &mixKnob, "mix" }, { &modeKnob, "mode_knob" },
        { &dampingKnob, "damping" } };

    for (auto& [knob, id] : learnableKnobs)
    {
        // The identifier is what the control reports on a right-click and what the MIDI-learn menu
        // looks up.
        knob->paramId = id;
        knob->onRightClick = onControlRightClicked;
    }

    const std::pair<SliderWithPopup*, const char*> learnableSliders[] {
        { &inputGainSlider, "inputGain" }, { &outputGainSlider, "outputGain" },
        { &highPassSlider, "hpFilter" }, { &lowPassSlider, "lpFilter" } };

    for (auto& [slider, id] : learnableSliders)
    {
        slider->paramId = id;
        slider->onRightClick = onControlRightClicked;
    }

    // The plasma sliders and the freeze button take part in MIDI learn too.
    widthSlider.paramId = "width";
    widthSlider.onRightClick = onControlRightClicked;
    pitchSlider.paramId = "pitch";
    pitchSlider.onRightClick = onControlRightClicked;
    freezeButton.paramId = "freeze";
    freezeButton.onRightClick = onControlRightClicked;

    addAndMakeVisible (visualizer);

    // The visualiser starts its frames from the window's background under it, and so covers its
    // area itself: the window's background is not painted there on each of its frames.
    visualizer.setBackdrop ([this] (juce::Graphics& g)
    {
        // Shifts the editor's own drawing so that the visualiser's area lands at its origin. At
        // ratio 0.5 the visualiser sits at (353, 84), and the backdrop paints the editor shifted
        // by (-353, -84).
        g.setOrigin (-visualizer.getPosition());
        paint (g);
    });

    // Captions.
    const char* const knobCaptions[] { "DECAY", "SIZE", "PRE-DLY", "MOD", "MIX", "DIFF", "DAMP" };

    // captionLabels[0] to [6] get the large design size 35.
    for (size_t i = 0; i < std::size (knobCaptions); ++i)
        setupLabel (captionLabels[i], knobCaptions[i], false);

    setupLabel (captionLabels[fwdCaption], "FWD", true);
    setupLabel (captionLabels[revCaption], "REV", true);
    // Replaces the 24 that setupLabel stored, giving 28.8. At s = 0.5, applyScaledFonts makes
    // these 14.4 pixels high.
    captionLabels[fwdCaption].getProperties().set ("baseFontSize", (double) (24.0f * 1.2f));
    captionLabels[revCaption].getProperties().set ("baseFontSize", (double) (24.0f * 1.2f));

    const char* const modeCaptions[] { "SPACE", "PLATE", "GRAIN" };

    for (size_t i = 0; i < std::size (modeCaptions); ++i)
    {
        auto& label = captionLabels[spaceCaption + i];
        setupLabel (label, modeCaptions[i], true);
        // Stored after setupLabel so that the 20 replaces its 24.
        label.getProperties().set ("baseFontSize", 20.0);
    }

    for (size_t i = 0; i < std::size (modeCaptions); ++i)
    {
        auto& label = captionLabels[spaceCaption + i];
        label.setColour (juce::Label::textColourId, juce::Colour (0xe6ffffff));
        // Lets the text squeeze almost without limit to fit its 110-wide box.
        label.setMinimumHorizontalScale (0.01f);
        // No border, so the full box is available to the text.
        label.setBorderSize (juce::BorderSize<int> (0));
    }

    addAndMakeVisible (modeLabelsBackground);

    for (auto& marker : modeColourMarkers)
        addAndMakeVisible (marker);

    // The mode's look, the visualiser's first picture, then the refresh timer.
    updateModeUI();
    updateVisualizerState();
    // About thirty ticks a second.
    startTimer (33);

    // Tooltip bar and switch.
    tooltipBar.setColour (juce::Label::textColourId, juce::Colour (0xccffffff));
    tooltipBar.setJustificationType (juce::Justification::centredLeft);
    tooltipBar.setFont (juce::Font (14.0f, juce::Font::plain));
    addAndMakeVisible (tooltipBar);

    // With no settings file or no stored key, tooltips start enabled.
    if (auto* settings = getSettingsFile())
        tooltipsEnabled = settings->getBoolValue ("tooltipsEnabled", true);

    infoButton.setToggleState (tooltipsEnabled, juce::dontSendNotification);
    infoButton.onClick = [this] { onTooltipsToggled(); };
    addAndMakeVisible (infoButton);

    juce::Component* const explainedControls[] { &decayKnob, &sizeKnob, &predelayKnob, &stereoDriftKnob, &mixKnob,
                                                 &modeKnob, &dampingKnob, &modeSwitch, &freezeButton,
                                                 &reverseToggle, &powerToggle };

    // Control i gets tooltip listener i (0 to 10), matching the first eleven texts; for example
    // index 7 is the mode switch. The true flag also reports presses on the controls' children.
    for (size_t i = 0; i < std::size (explainedControls); ++i)
        explainedControls[i]->addMouseListener (&tooltipListeners[i], true);

    // Edit buttons: DIFF EDIT and GRAIN EDIT keep the visibility the mode gave them.
    for (auto* button : { &modEditButton, &dampEditButton, &diffEditButton, &grainEditButton })
    {
        // The same look for all four edit buttons; their placement comes from resized().
        button->setButtonText ("E");
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff222233));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xb2ffffff));
        button->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    }

    modEditButton.onClick = [this] { onModEditClicked(); };
    dampEditButton.onClick = [this] { onDampEditClicked(); };
    diffEditButton.onClick = [this] { onDiffEditClicked(); };
    grainEditButton.onClick = [this] { onGrainEditClicked(); };
    addAndMakeVisible (modEditButton);
    addAndMakeVisible (dampEditButton);
    addChildComponent (diffEditButton);
    addChildComponent (grainEditButton);

    // EQ button and its caption.
    eqButton.setButtonText ({});
    eqButton.setLookAndFeel (&eqButtonLookAndFeel);
    eqButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    eqButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setupLabel (eqLabel, "EQ", false);
    // The EQ caption scales from a base of 28 rather than setupLabel's 35.
    eqLabel.getProperties().set ("baseFontSize", 28.0);
    eqButton.onClick = [this] { onEqClicked(); };
    // Tooltip 28 is the EQ text.
    eqButton.addMouseListener (&tooltipListeners[28], true);
    addAndMakeVisible (eqButton);

    // WET button.
    wetButton.setButtonText ("W E T");
    // The button flips its own state on each click, and the wet_lock attachment carries that state
    // to the parameter.
    wetButton.setClickingTogglesState (true);
    wetButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff222233));
    wetButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4488ff));
    wetButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0x80ffffff));
    wetButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    wetButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    wetButton.addMouseListener (&tooltipListeners[29], true);
    addAndMakeVisible (wetButton);

    // Plasma sliders and their captions.
    addAndMakeVisible (widthSlider);
    addAndMakeVisible (pitchSlider);
    // Tooltips 20 and 21 are the WIDTH and SHIMMER texts.
    widthSlider.addMouseListener (&tooltipListeners[20], true);
    pitchSlider.addMouseListener (&tooltipListeners[21], true);
    setupLabel (plasmaLabels[0], "WIDTH", false);
    setupLabel (plasmaLabels[1], "SHIMMER", false);

    for (auto& meter : inputMeters)
        addAndMakeVisible (meter);

    for (auto& meter : outputMeters)
        addAndMakeVisible (meter);

    // The preset bar, over the processor's preset store and undo history; its menu dims this window.
    presetBar = std::make_unique<ModernPresetSelectorWrapper> (&audioProcessor.presetManager, &audioProcessor.undoManager);
    presetBar->selector.parentEditor = this;
    addAndMakeVisible (*presetBar);

    juce::Component* const presetBarButtons[] { &presetBar->undoButton, &presetBar->redoButton,
                                                &presetBar->diceButton, &presetBar->heartButton };

    // Listeners 24 to 27 are the UNDO, REDO, DICE and FAVORITE texts, in button order.
    for (size_t i = 0; i < std::size (presetBarButtons); ++i)
        presetBarButtons[i]->addMouseListener (&tooltipListeners[24 + i], true);

    // Preset and compare buttons.
    juce::TextButton* const presetButtons[] { &prevPresetButton, &nextPresetButton, &savePresetButton,
                                              &deletePresetButton, &abCompareAButton, &abCompareBButton };
    const char* const presetButtonTexts[] { "<", ">", "+", "-", "A", "B" };

    // Button i gets tooltip 11 + i: PREV, NEXT, SAVE, DELETE, A and B.
    for (size_t i = 0; i < std::size (presetButtons); ++i)
    {
        auto& button = *presetButtons[i];
        button.setButtonText (presetButtonTexts[i]);
        button.setLookAndFeel (&presetButtonLookAndFeel);
        button.addMouseListener (&tooltipListeners[11 + i], true);
        addAndMakeVisible (button);
    }

    // These four only forward to the preset bar's own handlers.
    prevPresetButton.onClick   = [this] { presetBar->onPreviousPresetClicked(); };
    nextPresetButton.onClick   = [this] { presetBar->onNextPresetClicked(); };
    savePresetButton.onClick   = [this] { presetBar->onSavePresetClicked(); };
    deletePresetButton.onClick = [this] { presetBar->onDeletePresetClicked(); };
    abCompareAButton.onClick = [this] { onCompareAClicked(); };
    abCompareBButton.onClick = [this] { onCompareBClicked(); };

    // A starts as the state at opening and B starts empty. The first B click therefore saves A,
    // keeps the current sound and only marks B active.
    compareSnapshotA.state.reset();
    audioProcessor.getStateInformation (compareSnapshotA.state);
    compareSnapshotA.valid = true;
    setCompareButtonColours (abCompareAButton, compareIsA);
    setCompareButtonColours (abCompareBButton, ! compareIsA);

    // Logo and about box.
    aboutButton.setButtonText ({});
    // The button is drawn as the logo. Its listener is added without children, so only the button
    // itself shows tooltip 17.
    aboutButton.setLookAndFeel (&websiteButtonLookAndFeel);
    aboutButton.setWantsKeyboardFocus (false);
    aboutButton.onClick = [this] { onAboutClicked(); };
    aboutButton.addMouseListener (&tooltipListeners[17], false);
    addAndMakeVisible (aboutButton);

    // Created hidden; onAboutClicked toggles it, and its own close hides it again.
    aboutDialog = std::make_unique<AboutDialog>();
    aboutDialog->onClose = [this] { aboutDialog->setVisible (false); };
    addChildComponent (*aboutDialog);

    // The switch listener may run on any thread and takes a safe pointer to this editor there:
    // make the editor's weak-reference anchor here, on the message thread, first.
    const EditorPointer anchor (this);
    juce::ignoreUnused (anchor);

    // Registered for four identifiers; the destructor removes it from the same four before
    // anything else is torn down.
    switchListener = std::make_unique<SwitchParameterListener> (*this);

    for (auto* id : { "mode", "freeze", "color", "bypass" })
        audioProcessor.parameters.addParameterListener (id, switchListener.get());

    // Window size. The limits go on the constrainer itself: setResizeLimits would resize the
    // still empty window and so store a ratio before the stored one has been read.
    const auto storedRatio = [this]
    {
        // The stored ratio, or 0.5 when there is no file or no key.
        if (auto* settings = getSettingsFile())
            return settings->getDoubleValue ("sizeRatio", 0.5);

        return 0.5;
    }();
    const auto ratio = limitSizeRatio (storedRatio);

    if (auto* limits = getConstrainer())
    {
        // Fixed design aspect ratio, from a quarter of the design size up to the full size.
        limits->setFixedAspectRatio ((double) designWidth / (double) designHeight);
        limits->setSizeLimits (designWidth / 4, designHeight / 4, designWidth, designHeight);
    }

    setWantsKeyboardFocus (true);
    setResizable (true, true);
    // With ratio 0.5 the window opens at half the design size in each direction. The resulting
    // resized() call writes that ratio back to the settings.
    setSize ((int) ((float) designWidth * ratio), (int) ((float) designHeight * ratio));
}

OrvalleAudioProcessorEditor::~OrvalleAudioProcessorEditor()
{
    // Stopped first so that no tick touches members while they are being torn down.
    stopTimer();

    // After removal no new messages are posted; messages already queued find the safe pointer
    // null.
    if (switchListener != nullptr)
        for (auto* id : { "mode", "freeze", "color", "bypass" })
            audioProcessor.parameters.removeParameterListener (id, switchListener.get());

    // Deleted here, while the editor it refers to is still whole.
    bypassOverlay.reset();

    // A menu still open would outlive the look-and-feel it is drawn with.
    if (midiLearnMenuShowing || syncRateCombo.isPopupActive())
        juce::PopupMenu::dismissAllActiveMenus();

    // Each control drops its pointer to a look-and-feel member before that member is destroyed.
    for (auto* button : { &prevPresetButton, &nextPresetButton, &savePresetButton, &deletePresetButton,
                          &abCompareAButton, &abCompareBButton, &aboutButton })
        button->setLookAndFeel (nullptr);

    for (auto* slider : { &inputGainSlider, &outputGainSlider, &highPassSlider, &lowPassSlider })
        slider->setLookAndFeel (nullptr);

    syncRateCombo.setLookAndFeel (nullptr);
    eqButton.setLookAndFeel (nullptr);

    // Each attachment refers to a slider inside its popup, so it goes before that popup.
    for (auto& attachment : modAttachments)   attachment.reset();
    modEditPopup.reset();
    for (auto& attachment : dampAttachments)  attachment.reset();
    dampEditPopup.reset();
    for (auto& attachment : diffAttachments)  attachment.reset();
    diffEditPopup.reset();
    for (auto& attachment : grainAttachments) attachment.reset();
    grainEditPopup.reset();
    for (auto& attachment : eqAttachments)    attachment.reset();
    eqPopup.reset();

    // The last size and tooltip choice are stored. EditorSettings writes out its unsaved changes
    // as it closes.
    if (auto* settings = getSettingsFile())
    {
        if (getWidth() > 0)
            settings->setValue ("sizeRatio", (double) ((float) getWidth() / (float) designWidth));

        settings->setValue ("tooltipsEnabled", tooltipsEnabled);
    }
}

//==============================================================================
juce::PropertiesFile* OrvalleAudioProcessorEditor::getSettingsFile()
{
    // The per-user file when the all-users one cannot be saved. It is null only with an empty
    // application name, which createSettingsOptions never sets.
    return editorSettings.getCommonSettings (true);
}

void OrvalleAudioProcessorEditor::installValueFormatters()
{
    // Function formatters for decay and pre-delay; suffixes for the rest.
    decayKnob.textFromValueFunction = ValueFormatters::decayText;
    sizeKnob.setTextValueSuffix (" %");
    predelayKnob.textFromValueFunction = ValueFormatters::preDelayText;
    stereoDriftKnob.setTextValueSuffix (" %");
    mixKnob.setTextValueSuffix (" %");
    dampingKnob.setTextValueSuffix (" %");
    modeKnob.textFromValueFunction = [this] (double value)
    {
        // Uses the mode switch's state at the moment the text is made, so the same value reads
        // differently in each mode.
        return ValueFormatters::modeKnobText (value, modeSwitch.getState());
    };
    inputGainSlider.setTextValueSuffix (" dB");
    outputGainSlider.setTextValueSuffix (" dB");
    highPassSlider.setTextValueSuffix (" Hz");
    lowPassSlider.setTextValueSuffix (" Hz");
}

void OrvalleAudioProcessorEditor::setupLabel (juce::Label& label, const juce::String& text, bool isSmall)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (0xe6ffffff));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (0.0f);

    // Scaled to the current width. Before the first sizing the width is 0 and half the design size
    // is used, matching the default ratio 0.5; for example 35 becomes 17.5.
    const auto designSize = isSmall ? 24.0f : 35.0f;
    const auto height = getWidth() > 0 ? designSize * (float) getWidth() / (float) designWidth : designSize * 0.5f;
    const auto font = juce::Font (createCaptionTypeface()).withHeight (height).withExtraKerningFactor (0.18f);

    // Setting an equal font again would only cause a repaint.
    if (label.getFont() != font)
        label.setFont (font);

    // The unscaled size that applyScaledFonts multiplies by the scale on every resize.
    label.getProperties().set ("baseFontSize", (double) designSize);
    addAndMakeVisible (label);
}

void OrvalleAudioProcessorEditor::setupCaptionLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (0xd9ffffff));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (0.0f);

    // The same rule with a fixed base of 28: 14 before sizing, and width / designWidth × 28 after.
    const auto height = getWidth() > 0 ? (float) getWidth() / (float) designWidth * 28.0f : 14.0f;
    const auto font = juce::Font (createCaptionTypeface()).withHeight (height).withExtraKerningFactor (0.18f);

    if (label.getFont() != font)
        label.setFont (font);

    label.getProperties().set ("baseFontSize", 28.0);
    addAndMakeVisible (label);
}

//==============================================================================
juce::Colour OrvalleAudioProcessorEditor::colourForMode (int modeIndex)
{
    // Any index outside 0 to 2 gets the fourth colour.
    switch (modeIndex)
    {
        case 0:  return juce::Colour (0xffee8833);
        case 1:  return juce::Colour (0xff00ccaa);
        case 2:  return juce::Colour (0xffaa44ff);
        default: return juce::Colour (0xffeeddcc);
    }
}

void OrvalleAudioProcessorEditor::setParameterWithGesture (const juce::String& parameterID, float normalisedValue)
{
    // An unknown identifier is ignored. The begin/end pair makes the host record one gesture for
    // the change.
    if (auto* parameter = audioProcessor.parameters.getParameter (parameterID))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalisedValue);
        parameter->endChangeGesture();
    }
}

void OrvalleAudioProcessorEditor::onModeChanged (int index)
{
    // Positions 0, 1 and 2 map to the normalised values 0, 0.5 and 1. The switch listener's posted
    // message then sets the same state again.
    setParameterWithGesture ("mode", (float) index * 0.5f);
    updateModeUI();
}

void OrvalleAudioProcessorEditor::onFreezeClicked()
{
    // Sends the button's current active state.
    setParameterWithGesture ("freeze", freezeButton.isActive() ? 1.0f : 0.0f);
}

void OrvalleAudioProcessorEditor::onReverseChanged (int state)
{
    setParameterWithGesture ("color", state > 0 ? 1.0f : 0.0f);
    // The sync-rate choice is shown only for reverse.
    syncRateCombo.setVisible (state > 0);
}

void OrvalleAudioProcessorEditor::onBypassChanged (int state)
{
    // State 0 means bypassed, which is normalised 1.
    setParameterWithGesture ("bypass", state > 0 ? 0.0f : 1.0f);

    // Creates the overlay only once, sized to the whole window and brought to the front with
    // focus.
    if (state == 0 && bypassOverlay == nullptr)
    {
        showBypassOverlay();
        bypassOverlay->setBounds (0, 0, getWidth(), getHeight());
        bypassOverlay->toFront (true);
    }

    // Turning the plug-in on removes an existing overlay through closeAsync from a posted call.
    if (state != 0 && bypassOverlay != nullptr)
    {
        // Never delete the overlay from inside a callback: the message loop does it next.
        juce::MessageManager::callAsync ([target = EditorPointer (this)] { BypassOverlay::closeAsync (target); });
    }

    repaint();
}

void OrvalleAudioProcessorEditor::showBypassOverlay()
{
    // The overlay gets a safe pointer so that its own press can reach the editor only while the
    // editor exists.
    bypassOverlay = std::make_unique<BypassOverlay> (audioProcessor, EditorPointer (this));

    // Above the children that are always on top too (the freeze button, the resize corner, open
    // edit popups): a plain child is always placed below those.
    bypassOverlay->setAlwaysOnTop (true);
    addAndMakeVisible (*bypassOverlay);
}

void OrvalleAudioProcessorEditor::updateModeUI()
{
    const auto index = modeSwitch.getState();

    // Captions change only for a valid position. Position 2 names the knob GRAIN, the others DIFF.
    if (index >= 0 && index <= 2)
    {
        captionLabels[diffCaption].setText (index == 2 ? "GRAIN" : "DIFF", juce::dontSendNotification);
        captionLabels[sizeCaption].setText ("SIZE", juce::dontSendNotification);
    }

    modeKnob.setVisible (true);
    captionLabels[diffCaption].setVisible (true);
    // The DIFF and GRAIN edit buttons share one place, and only the one for the mode is shown.
    diffEditButton.setVisible (index != 2);
    grainEditButton.setVisible (index == 2);

    // One colour per mode for the freeze button, the plasma sliders and all four meters.
    const auto colour = colourForMode (index);

    freezeButton.activeColour = colour;
    freezeButton.repaint();
    widthSlider.accentColour = colour;
    widthSlider.repaint();
    pitchSlider.accentColour = colour;
    pitchSlider.repaint();

    for (auto* meter : { &inputMeters[0], &inputMeters[1], &outputMeters[0], &outputMeters[1] })
        meter->setMeterColour (colour);

    // Limited so that the visualiser never gets a mode outside 0 to 2.
    visualizer.displayMode = juce::jlimit (0, 2, index);
}

//==============================================================================
void OrvalleAudioProcessorEditor::updateVisualizerState()
{
    // Plain parameter values read straight from the processor's atomics.
    auto raw = [this] (const char* id) { return audioProcessor.parameters.getRawParameterValue (id)->load(); };

    const auto decay = raw ("decay");
    const auto size = raw ("size");

    visualizer.displayMode = juce::jlimit (0, 2, modeSwitch.getState());
    // For example, decay 50 gives speed 0.8 and decayAmount 0.5.
    visualizer.speed = decay * 0.01f + 0.3f;
    // Negative sizes give 2, and otherwise the scale runs from 2 to 8; size 50 gives 5.
    visualizer.sizeScale = size < 0.0f ? 2.0f : juce::jmin (size, 100.0f) * 6.0f / 100.0f + 2.0f;
    visualizer.decayAmount = decay / 100.0f;
    visualizer.driftAmount = raw ("stereo_drift") / 100.0f;
    // For example, a mode-knob value of 50 gives 110.
    visualizer.modeKnobValue = raw ("mode_knob") * 1.8f + 20.0f;
    visualizer.frozen = raw ("freeze") > 0.5f;
}

void OrvalleAudioProcessorEditor::timerCallback()
{
    updateVisualizerState();

    // Peak levels read from the processor's atomics.
    inputMeters[0].setLevel (audioProcessor.inputPeakLevels[0].load());
    inputMeters[1].setLevel (audioProcessor.inputPeakLevels[1].load());
    outputMeters[0].setLevel (audioProcessor.outputPeakLevels[0].load());
    outputMeters[1].setLevel (audioProcessor.outputPeakLevels[1].load());

    // Called on every tick, so the parameter changes made between two ticks form one undo step.
    audioProcessor.undoManager.beginNewTransaction();
}

//==============================================================================
void OrvalleAudioProcessorEditor::resized()
{
    // The one scale used for every bound and font below.
    const auto s = (float) getWidth() / (float) designWidth;

    // Every resize stores the ratio, skipping a zero width so that no ratio of 0 is written.
    if (getWidth() > 0)
        if (auto* settings = getSettingsFile())
            settings->setValue ("sizeRatio", (double) s);

    auto place = [s] (juce::Component& component, int x, int y, int w, int h)
    {
        // Each value is scaled and truncated on its own. At s = 0.5, (1193, 927, 100, 100) becomes
        // (596, 463, 50, 50).
        component.setBounds ((int) ((float) x * s), (int) ((float) y * s), (int) ((float) w * s), (int) ((float) h * s));
    };

    auto placeSquare = [s] (juce::Component& component, int x, int y, int side)
    {
        // One scaled side for both dimensions, so round knobs stay square. The decay knob at 0.5
        // is (289, 262, 108, 108).
        const auto scaledSide = (int) ((float) side * s);
        component.setBounds ((int) ((float) x * s), (int) ((float) y * s), scaledSide, scaledSide);
    };

    placeSquare (decayKnob,       578, 524, 216);
    placeSquare (sizeKnob,        275, 448, 216);
    placeSquare (predelayKnob,   1103, 528, 216);
    placeSquare (stereoDriftKnob, 1279, 193, 216);
    placeSquare (mixKnob,         864, 745, 171);
    placeSquare (modeKnob,        403, 193, 216);
    placeSquare (dampingKnob,    1405, 449, 216);

    place (inputGainSlider,  1193, 927, 100, 100);
    place (outputGainSlider, 1328, 927, 100, 100);
    place (highPassSlider,   1463, 927, 100, 100);
    place (lowPassSlider,    1598, 927, 100, 100);
    place (widthSlider,       579, 828, 224, 32);
    place (pitchSlider,      1095, 828, 224, 32);

    place (modeSwitch,      308, 758, 222, 144);
    place (freezeButton,    897, 244, 120, 120);
    place (reverseToggle,  1401, 653, 205, 266);
    place (powerToggle,     246, 248,  99,  99);
    place (syncRateCombo,  1413, 822, 180,  50);
    place (modEditButton,  1458, 162,  35,  35);
    place (dampEditButton, 1423, 680,  35,  35);
    place (diffEditButton,  272, 162,  35,  35);
    // The same place as the DIFF edit button; updateModeUI shows only one of the two.
    place (grainEditButton, 272, 162,  35,  35);
    place (eqButton,       1746, 939,  83,  83);
    place (wetButton,      1025, 954, 120,  53);
    place (infoButton,       30, 947,  75,  75);
    place (aboutButton,      50,  40,  90,  40);
    if (presetBar != nullptr)
        place (*presetBar,      212, 15, 880, 90);

    place (prevPresetButton,   1158, 15, 70, 90);
    place (nextPresetButton,   1238, 15, 70, 90);
    place (savePresetButton,   1318, 15, 70, 90);
    place (deletePresetButton, 1398, 15, 70, 90);
    place (abCompareAButton,   1498, 15, 70, 90);
    place (abCompareBButton,   1578, 15, 70, 90);

    place (visualizer,       706, 169, 476, 256);
    place (inputMeters[0],    62, 228,  48, 360);
    place (inputMeters[1],   118, 228,  48, 360);
    place (outputMeters[0], 1725, 229,  48, 360);
    place (outputMeters[1], 1781, 229,  48, 360);
    place (tooltipBar,       125, 947, 900,  75);

    place (captionLabels[spaceCaption], 268, 759, 110, 34);
    place (captionLabels[plateCaption], 378, 759, 110, 34);
    place (captionLabels[grainCaption], 488, 759, 110, 34);
    place (modeColourMarkers[0], 258, 761, 5, 29);
    place (modeColourMarkers[1], 368, 761, 5, 29);
    place (modeColourMarkers[2], 478, 761, 5, 29);
    place (modeLabelsBackground, 253, 754, 350, 44);
    // Moved behind the mode captions and the colour markers placed over it.
    modeLabelsBackground.toBack();

    // The dim colour is applied again to every caption placed through placeCaption on each resize.
    const juce::Colour dimCaption (0x7affffff);
    auto placeCaption = [&] (juce::Label& label, int x, int y, int w, int h)
    {
        place (label, x, y, w, h);
        label.setColour (juce::Label::textColourId, dimCaption);
    };

    placeCaption (captionLabels[decayCaption],    571, 470, 220, 40);
    placeCaption (captionLabels[predelayCaption], 1106, 470, 220, 40);
    placeCaption (captionLabels[dampCaption],    1425, 679, 220, 40);
    placeCaption (captionLabels[sizeCaption],     276, 679, 220, 40);
    placeCaption (captionLabels[modCaption],     1444, 160, 220, 40);
    placeCaption (captionLabels[diffCaption],     277, 160, 220, 40);
    placeCaption (captionLabels[fwdCaption],     1346, 770, 120, 30);
    placeCaption (captionLabels[revCaption],     1518, 770, 120, 30);
    placeCaption (plasmaLabels[0],                638, 769, 220, 40);
    placeCaption (plasmaLabels[1],               1058, 769, 220, 40);
    placeCaption (captionLabels[mixCaption],      845, 691, 220, 40);

    place (smallSliderLabels[0], 1133, 971, 100, 30);
    place (smallSliderLabels[1], 1268, 971, 100, 30);
    place (smallSliderLabels[2], 1403, 971, 100, 30);
    place (smallSliderLabels[3], 1538, 971, 100, 30);
    place (eqLabel,              1673, 971, 100, 30);

    // Replaces the constructor's 14-point font with 35 × s, so 17.5 at half size.
    const auto tooltipFont = juce::Font (35.0f * s, juce::Font::plain);

    if (tooltipBar.getFont() != tooltipFont)
        tooltipBar.setFont (tooltipFont);

    // Re-covers the whole window and stays above the other children, without taking focus.
    if (bypassOverlay != nullptr)
    {
        bypassOverlay->setBounds (0, 0, getWidth(), getHeight());
        bypassOverlay->setAlwaysOnTop (true);
        bypassOverlay->toFront (false);
    }

    // One typeface for all nineteen labels in this pass.
    const auto typeface = createCaptionTypeface();

    for (auto* label : { &captionLabels[decayCaption], &captionLabels[sizeCaption], &captionLabels[predelayCaption],
                         &captionLabels[modCaption], &captionLabels[mixCaption], &captionLabels[diffCaption],
                         &captionLabels[dampCaption], &captionLabels[fwdCaption], &captionLabels[revCaption],
                         &captionLabels[spaceCaption], &captionLabels[plateCaption], &captionLabels[grainCaption],
                         &smallSliderLabels[0], &smallSliderLabels[1], &smallSliderLabels[2], &smallSliderLabels[3],
                         &eqLabel, &plasmaLabels[0], &plasmaLabels[1] })
        applyScaledFonts (s, typeface, *label);
}

void OrvalleAudioProcessorEditor::applyScaledFonts (float scale, juce::Typeface::Ptr typeface, juce::Label& label)
{
    const auto* stored = label.getProperties().getVarPointer ("baseFontSize");
    // Labels without a stored base scale from 24.
    const auto base = stored != nullptr ? (double) *stored : 24.0;

    // For example, base 28 at s = 0.5 gives a 14-pixel height with the same 0.18 kerning as at
    // setup.
    const auto font = juce::Font (typeface).withHeight ((float) (base * scale)).withExtraKerningFactor (0.18f);

    if (label.getFont() != font)
        label.setFont (font);
}

void OrvalleAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
    {
        // The picture's window part stretched to the window: resampled once per size and kept,
        // since the animated controls on top make the window repaint parts of it every 16 ms. It is
        // kept at the screen's own resolution (a host or a display may scale the window), so that
        // drawing it is a plain copy of its pixels.
        const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // At least 1 pixel, so the image is never empty at width 0. A 960-wide window on a 2×
        // display gives 1920.
        const auto pixelWidth = juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale));
        const auto pixelHeight = juce::jmax (1, juce::roundToInt ((float) getHeight() * pixelScale));

        // Resampled only when the pixel size changes, not on every paint.
        if (scaledBackground.getWidth() != pixelWidth || scaledBackground.getHeight() != pixelHeight)
        {
            scaledBackground = juce::Image (juce::Image::RGB, pixelWidth, pixelHeight, true);
            juce::Graphics scaler (scaledBackground);
            // Takes the designWidth by designHeight part of the picture that starts at (80, 60).
            scaler.drawImage (backgroundImage, 0, 0, pixelWidth, pixelHeight, 80, 60, designWidth, designHeight, false);
        }

        // At a scale of 1 the kept image is copied as it is; otherwise it is drawn into the
        // logical size, which the context maps back to the same physical pixels.
        if (pixelWidth == getWidth() && pixelHeight == getHeight())
            g.drawImageAt (scaledBackground, 0, 0);
        else
            g.drawImage (scaledBackground, 0, 0, getWidth(), getHeight(), 0, 0, pixelWidth, pixelHeight, false);

        return;
    }

    // Shown only when the background picture could not be decoded.
    g.fillAll (juce::Colour (0xff0a0a1a));
    g.setColour (juce::Colours::white);
    g.setFont (24.0f);
    g.drawText ("Orvalle", getLocalBounds(), juce::Justification::centred, true);
}

void OrvalleAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    juce::Component* const popups[] { modEditPopup.get(), dampEditPopup.get(), diffEditPopup.get(),
                                       grainEditPopup.get(), eqPopup.get() };

    // A press inside a visible popup leaves everything as it is.
    for (auto* popup : popups)
        if (popup != nullptr && popup->isVisible() && popup->getBounds().contains (e.getPosition()))
            return;

    // A press anywhere else hides every popup that exists.
    for (auto* popup : popups)
        if (popup != nullptr)
            popup->setVisible (false);
}

bool OrvalleAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // Setting bit 0x20 folds the case of an ASCII letter, so both cases of the one key compared
    // here toggle freeze. Every other key is passed on unhandled.
    if ((key.getKeyCode() | 0x20) != 102)
        return false;

    freezeButton.setActive (! freezeButton.isActive());
    freezeButton.repaint();
    // The parameter follows the button's new state.
    setParameterWithGesture ("freeze", freezeButton.isActive() ? 1.0f : 0.0f);
    freezeButton.repaint();
    return true;
}

//==============================================================================
// Edit popups
void OrvalleAudioProcessorEditor::hidePopups (std::initializer_list<juce::Component*> popups)
{
    // Popups not yet created are null and skipped.
    for (auto* popup : popups)
        if (popup != nullptr)
            popup->setVisible (false);
}

void OrvalleAudioProcessorEditor::centrePopup (juce::Component& popup, int width, int height)
{
    // For example, a 960 by 540 window centres a 280 by 170 popup at (340, 185). toFront(true)
    // also gives it focus.
    popup.setBounds ((getWidth() - width) / 2, (getHeight() - height) / 2, width, height);
    popup.toFront (true);
}

namespace
{
    // Shows or hides an existing popup; true when it existed.
    bool togglePopup (juce::Component* popup, const std::function<void()>& centre)
    {
        // False tells the caller to create the popup.
        if (popup == nullptr)
            return false;

        const auto wasVisible = popup->isVisible();
        popup->setVisible (! wasVisible);

        // Re-centred each time it is shown, so size changes made while it was hidden are taken
        // into account.
        if (! wasVisible)
            centre();

        return true;
    }

    template <size_t numRows, size_t numAttachments>
    void bindPopupRows (juce::AudioProcessorValueTreeState& parameters, Editor::ModEditPopup& popup,
                        const PopupRow (&rows)[numRows],
                        std::array<std::unique_ptr<Editor::SliderAttachment>, numAttachments>& attachments)
    {
        // Catches a row table and an attachment array of different lengths at compile time.
        static_assert (numRows == numAttachments);

        // Row i's parameter goes to slider i.
        for (size_t row = 0; row < numRows; ++row)
            attachments[row] = std::make_unique<Editor::SliderAttachment> (parameters, rows[row].parameterID,
                                                                           popup.sliders[row]);

        // After the attachments: each replaced its slider's value text with the parameter's own.
        for (size_t row = 0; row < numRows; ++row)
        {
            if (rows[row].formatter != nullptr)
            {
                // A plain function pointer becomes the slider's text function.
                popup.sliders[row].textFromValueFunction = rows[row].formatter;
                popup.sliders[row].updateText();   // the box still shows the attachment's text
            }
            else
                popup.sliders[row].setTextValueSuffix (rows[row].suffix);
        }
    }

    template <size_t numRows>
    void captionPopup (Editor::ModEditPopup& popup, const juce::String& title, const PopupRow (&rows)[numRows])
    {
        // The title is drawn by paint(), hence the repaint.
        popup.title = title;
        popup.repaint();

        for (size_t row = 0; row < numRows; ++row)
            popup.labels[row].setText (rows[row].caption, juce::dontSendNotification);
    }
}

void OrvalleAudioProcessorEditor::onModEditClicked()
{
    // Hides the DAMP and DIFF popups; the GRAIN and EQ popups are left as they are.
    hidePopups ({ dampEditPopup.get(), diffEditPopup.get() });

    if (togglePopup (modEditPopup.get(), [this] { centrePopup (*modEditPopup, 280, 170); }))
        return;

    // On the first click the popup is made with its default MOD EDIT title and captions, which
    // match modRows.
    modEditPopup = std::make_unique<ModEditPopup>();
    addAndMakeVisible (*modEditPopup);
    bindPopupRows (audioProcessor.parameters, *modEditPopup, modRows, modAttachments);
    // 280 by 170 holds all four rows.
    centrePopup (*modEditPopup, 280, 170);
}

void OrvalleAudioProcessorEditor::onDampEditClicked()
{
    // Hides the MOD and DIFF popups.
    hidePopups ({ modEditPopup.get(), diffEditPopup.get() });

    if (togglePopup (dampEditPopup.get(), [this] { centrePopup (*dampEditPopup, 280, 170); }))
        return;

    dampEditPopup = std::make_unique<ModEditPopup>();
    // Title and captions are set before the popup is shown.
    captionPopup (*dampEditPopup, "DAMP EDIT", dampRows);
    addAndMakeVisible (*dampEditPopup);
    bindPopupRows (audioProcessor.parameters, *dampEditPopup, dampRows, dampAttachments);
    centrePopup (*dampEditPopup, 280, 170);
}

void OrvalleAudioProcessorEditor::onDiffEditClicked()
{
    hidePopups ({ modEditPopup.get(), dampEditPopup.get() });

    // The shorter 110-pixel panel holds the two DIFF rows.
    if (togglePopup (diffEditPopup.get(), [this] { centrePopup (*diffEditPopup, 280, 110); }))
        return;

    diffEditPopup = std::make_unique<ModEditPopup>();
    captionPopup (*diffEditPopup, "DIFF EDIT", diffRows);

    // Rows 2 and 3 have no parameter and stay hidden.
    for (size_t row = 2; row < 4; ++row)
    {
        diffEditPopup->sliders[row].setVisible (false);
        diffEditPopup->labels[row].setVisible (false);
    }

    addAndMakeVisible (*diffEditPopup);
    bindPopupRows (audioProcessor.parameters, *diffEditPopup, diffRows, diffAttachments);
    centrePopup (*diffEditPopup, 280, 110);
}

void OrvalleAudioProcessorEditor::onGrainEditClicked()
{
    // Hides the three other edit popups.
    hidePopups ({ modEditPopup.get(), dampEditPopup.get(), diffEditPopup.get() });

    if (togglePopup (grainEditPopup.get(), [this] { centrePopup (*grainEditPopup, 280, 170); }))
        return;

    grainEditPopup = std::make_unique<ModEditPopup>();
    captionPopup (*grainEditPopup, "GRAIN EDIT", grainRows);
    addAndMakeVisible (*grainEditPopup);
    bindPopupRows (audioProcessor.parameters, *grainEditPopup, grainRows, grainAttachments);
    centrePopup (*grainEditPopup, 280, 170);
}

void OrvalleAudioProcessorEditor::onEqClicked()
{
    // Hides all four edit popups before the EQ.
    hidePopups ({ modEditPopup.get(), dampEditPopup.get(), diffEditPopup.get(), grainEditPopup.get() });

    if (togglePopup (eqPopup.get(), [this] { centrePopup (*eqPopup, 340, 230); }))
        return;

    eqPopup = std::make_unique<GraphicEQPopup>();
    addAndMakeVisible (*eqPopup);

    // One attachment per band, bound to the band's parameter by its index.
    for (size_t band = 0; band < eqAttachments.size(); ++band)
        eqAttachments[band] = std::make_unique<SliderAttachment> (audioProcessor.parameters, eqParameterIDs[band],
                                                                  eqPopup->sliders[band]);

    // 340 by 230 gives seven 45-pixel columns.
    centrePopup (*eqPopup, 340, 230);
}

//==============================================================================
// MIDI learn
juce::PopupMenu OrvalleAudioProcessorEditor::createMidiLearnMenu (const juce::String& parameterID)
{
    int controller = -1;

    {
        // The lock is held only for the lookup; the menu is built after it is released.
        const juce::ScopedLock lock (audioProcessor.midiMappingLock);

        if (const auto found = audioProcessor.parameterToController.find (parameterID);
            found != audioProcessor.parameterToController.end())
            controller = found->second;
    }

    juce::PopupMenu menu;
    // Item IDs: 1 arms learning, 2 is a disabled line showing the mapped CC, and 3 removes the
    // mapping. A dismissed menu returns 0 and does nothing.
    menu.addItem (1, "MIDI Learn", true, false);

    if (controller >= 0)
    {
        menu.addSeparator();
        menu.addItem (2, "CC: " + juce::String (controller), false, false);
        menu.addSeparator();
        menu.addItem (3, "Remove Mapping", true, false);
    }

    // The look is a member of this editor, which is why the destructor dismisses an open menu.
    menu.setLookAndFeel (&midiLearnMenuLookAndFeel);
    return menu;
}

void OrvalleAudioProcessorEditor::showMidiLearnMenu (juce::Component* control, const juce::String& parameterID)
{
    if (control == nullptr)
        return;

    auto menu = createMidiLearnMenu (parameterID);

    // Targets a 1-pixel point centred on the control, 10 pixels above its top.
    const auto screenBounds = control->getScreenBounds();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ screenBounds.getX() + control->getWidth() / 2,
                                                      screenBounds.getY() - 10, 1, 1 })
                             .withMinimumWidth (120)
                             .withStandardItemHeight (28)
                             .withDeletionCheck (*this);

    // The destructor reads this flag to dismiss a menu that is still open.
    midiLearnMenuShowing = true;

    menu.showMenuAsync (options, [editor = EditorPointer (this), parameterID,
                                  target = juce::Component::SafePointer<juce::Component> (control)] (int result)
    {
        // The menu's deletion check covers the editor; the safe pointer makes sure of it here.
        if (editor == nullptr)
            return;

        editor->midiLearnMenuShowing = false;
        // The control may be gone by now, in which case it is passed as null.
        editor->handleMidiLearnMenuResult (result, target.getComponent(), parameterID);
    });
}

void OrvalleAudioProcessorEditor::handleMidiLearnMenuResult (int result, juce::Component* control,
                                                             const juce::String& parameterID)
{
    // Only items 1 and 3 do anything.
    if (result == 1)
        armMidiLearn (control, parameterID);
    else if (result == 3)
        audioProcessor.removeMidiMapping (parameterID);   // rewrites the file outside the lock
}

namespace
{
    void removeLearnLabel (EditorPointer editor, std::shared_ptr<juce::Label> label)
    {
        // Removes the label only while it is still a child of this same editor.
        if (editor != nullptr && label != nullptr && label->getParentComponent() == editor.getComponent())
            editor->removeChildComponent (label.get());
    }

    void postLearnLabelRemoval (EditorPointer editor, std::shared_ptr<juce::Label> label)
    {
        // The label lives until this posted call, and no longer, runs.
        juce::MessageManager::callAsync ([editor, label] { removeLearnLabel (editor, label); });
    }
}

void OrvalleAudioProcessorEditor::armMidiLearn (juce::Component* control, const juce::String& parameterID)
{
    auto label = std::make_shared<juce::Label>();
    label->setText ("Move controller to map...", juce::dontSendNotification);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setColour (juce::Label::outlineColourId, juce::Colour (0xff3c3c3c));
    label->setJustificationType (juce::Justification::centred);
    label->setFont (juce::Font (14.0f, juce::Font::plain));

    // Control bounds in editor coordinates, or an empty rectangle when there is no control.
    const auto bounds = control != nullptr ? getLocalArea (control, control->getLocalBounds()) : juce::Rectangle<int>();
    const auto centreX = bounds.getX() + bounds.getWidth() / 2;
    // The 180-wide label is centred over the control and kept 5 pixels inside both sides of the
    // window. A centre at x 80 gives x = 5, and a centre at 500 gives 410.
    const auto x = centreX < 95 ? 5 : juce::jmin (centreX - 90, getWidth() - 185);
    // Placed 40 pixels above the control, or at y 5 when the control's top is under 46.
    const auto y = bounds.getY() < 46 ? 5 : bounds.getY() - 40;
    label->setBounds (x, y, 180, 30);
    addAndMakeVisible (*label);

    // The processor keeps this callback until the next arming or cancel, possibly longer than
    // this editor lives: it holds the label weakly so that it never keeps a component alive
    // beyond the editor. The processor reads and calls it on the message thread only (the audio
    // thread posts just the identifier and controller number), where the label is taken strongly
    // again for the confirmation.
    std::function<void (int)> onControllerLearned =
        [editor = EditorPointer (this), weakLabel = std::weak_ptr<juce::Label> (label)] (int controller)
    {
        // The weak reference is made strong at the moment the mapping arrives, and the posted call
        // keeps it alive until the confirmation has been shown.
        juce::MessageManager::callAsync ([editor, shownLabel = weakLabel.lock(), controller]
        {
            if (editor == nullptr || shownLabel == nullptr)
                return;

            shownLabel->setText ("CC " + juce::String (controller) + " mapped!", juce::dontSendNotification);
            shownLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0xff003c00));

            // The confirmation stays for 1 s and is then removed through the message queue.
            juce::Timer::callAfterDelay (1000, [editor, shownLabel] { postLearnLabelRemoval (editor, shownLabel); });
        });
    };

    {
        // The target and the callback are stored together under the mapping lock that
        // createMidiLearnMenu also takes.
        const juce::ScopedLock lock (audioProcessor.midiMappingLock);
        audioProcessor.midiLearnParameterID = parameterID;
        audioProcessor.onMidiLearned = std::move (onControllerLearned);
    }

    // Raised only after the target and the callback have been stored.
    audioProcessor.midiLearnActive = true;

    // The timer's lambda holds the label strongly, so the label lives at least until the timeout.
    juce::Timer::callAfterDelay (midiLearnTimeoutMilliseconds, [editor = EditorPointer (this), label]
    {
        if (editor == nullptr)
            return;

        // Lowering the flag with an exchange leaves a learn that the audio thread has just taken
        // to its completion: its target and callback are cleared only when this call disarmed it.
        if (! editor->audioProcessor.midiLearnActive.exchange (false))
        {
            // That completion is on its way through the message queue and takes the label over
            // for its confirmation; until it has, this is the label's only owner.
            juce::Timer::callAfterDelay (1000, [label] {});
            // Holding the label for one more second lets the confirmation take it over.
            return;
        }

        {
            const juce::ScopedLock lock (editor->audioProcessor.midiMappingLock);
            // Disarmed here, so the processor keeps no target or callback.
            editor->audioProcessor.midiLearnParameterID = {};
            editor->audioProcessor.onMidiLearned = nullptr;
        }

        // No mapping arrived, so the prompt is taken away.
        postLearnLabelRemoval (editor, label);
    });
}

//==============================================================================
// A/B compare
void OrvalleAudioProcessorEditor::setCompareButtonColours (juce::TextButton& button, bool active)
{
    // The active button is highlighted and its text is white in both toggle states.
    if (active)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff4a9eff));
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }
    else
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xb2ffffff));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xb2ffffff));
    }

    button.repaint();
}

void OrvalleAudioProcessorEditor::onCompareAClicked()
{
    // Only a switch from B saves the current state as B and loads A. A click on the active A only
    // recolours the buttons.
    if (! compareIsA)
    {
        compareSnapshotB.state.reset();
        audioProcessor.getStateInformation (compareSnapshotB.state);
        compareSnapshotB.valid = true;

        // A is always valid after construction, so this always reloads the saved A state.
        if (compareSnapshotA.valid)
            audioProcessor.setStateInformation (compareSnapshotA.state.getData(), (int) compareSnapshotA.state.getSize());
    }

    compareIsA = true;
    setCompareButtonColours (abCompareAButton, true);
    setCompareButtonColours (abCompareBButton, false);
}

void OrvalleAudioProcessorEditor::onCompareBClicked()
{
    // A switch from A saves the current state as A and loads B only once B has been stored.
    if (compareIsA)
    {
        compareSnapshotA.state.reset();
        audioProcessor.getStateInformation (compareSnapshotA.state);
        compareSnapshotA.valid = true;

        if (compareSnapshotB.valid)
            audioProcessor.setStateInformation (compareSnapshotB.state.getData(), (int) compareSnapshotB.state.getSize());
    }

    compareIsA = false;
    setCompareButtonColours (abCompareAButton, false);
    setCompareButtonColours (abCompareBButton, true);
}

//==============================================================================
// Tooltip switch and about box
void OrvalleAudioProcessorEditor::onTooltipsToggled()
{
    // The flag follows the button's current toggle state.
    tooltipsEnabled = infoButton.getToggleState();

    // Stored straight away as well as in the destructor.
    if (auto* settings = getSettingsFile())
        settings->setValue ("tooltipsEnabled", tooltipsEnabled);

    // Clears any text already showing when tooltips are turned off.
    if (! tooltipsEnabled)
        tooltipBar.setText ({}, juce::dontSendNotification);
}

void OrvalleAudioProcessorEditor::onAboutClicked()
{
    // Each click flips the box between shown and hidden.
    aboutDialog->setVisible (! aboutDialog->isVisible());

    if (aboutDialog->isVisible())
    {
        // Centred at 320 by 240 each time it is shown, and focused.
        aboutDialog->setBounds ((getWidth() - 320) / 2, (getHeight() - 240) / 2, 320, 240);
        aboutDialog->toFront (true);
    }
}
