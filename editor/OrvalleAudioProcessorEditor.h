#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

#include "controls/AboutDialog.h"
#include "controls/ColorMarker.h"
#include "controls/EQButtonLookAndFeel.h"
#include "controls/FilmStripKnobWithPopup.h"
#include "controls/FreezeButton.h"
#include "controls/HorizontalPlasmaSlider.h"
#include "controls/InfoButton.h"
#include "controls/MidiLearnMenuLookAndFeel.h"
#include "controls/ModeLabelsBackground.h"
#include "controls/PresetButtonLookAndFeel.h"
#include "presets/ModernPresetSelectorWrapper.h"
#include "controls/ReverbVisualizer.h"
#include "controls/SliderWithPopup.h"
#include "controls/SyncComboLookAndFeel.h"
#include "controls/ThinRotaryKnobLookAndFeel.h"
#include "controls/ThreeWayModeSwitch.h"
#include "controls/TooltipMouseListener.h"
#include "controls/TwoWayToggle.h"
#include "controls/VUMeter.h"
#include "controls/WebsiteButtonLookAndFeel.h"
#include "editor/EditorSettings.h"
#include "processor/OrvalleAudioProcessor.h"

class BypassOverlay;

// The plug-in's window. It owns every control it shows, binds them to the processor's
// parameters, lays them out on a 1888 x 1032 design canvas scaled to the window's width, feeds
// the meters and the visualiser from a 33 ms timer, and keeps its scale and tooltip switch in a
// settings file. It holds the processor by reference only; the host deletes it before the
// processor.
class OrvalleAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer
{
public:
    using FreezeButton = ::FreezeButton;
    using HorizontalPlasmaSlider = ::HorizontalPlasmaSlider;
    using ColorMarker = ::ColorMarker;
    using ModeLabelsBackground = ::ModeLabelsBackground;
    using TooltipMouseListener = ::TooltipMouseListener;
    using SyncComboLookAndFeel = ::SyncComboLookAndFeel;

    class SwitchParameterListener;
    class ModEditPopup;
    class GraphicEQPopup;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // One A/B slot: a state block as the processor writes it for the host.
    struct CompareSnapshot
    {
        juce::MemoryBlock state;
        bool valid = false;
    };

    explicit OrvalleAudioProcessorEditor (OrvalleAudioProcessor& p);
    ~OrvalleAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    // The size of the design canvas that every child's rectangle refers to.
    static constexpr int designWidth = 1888;
    static constexpr int designHeight = 1032;

    // The settings file in use (the all-users one when it can be written, else the per-user
    // one), or nullptr when neither can be had.
    juce::PropertiesFile* getSettingsFile();

    // Keeps both settings files of every editor opened afterwards in `folder` instead of the
    // system's application-data folders; an empty File restores those. Only tests call this, so
    // that they never write outside their temporary folder.
    static void setSettingsFolderForTesting (const juce::File& folder);
    static juce::File getSettingsFolderForTesting();

    // How long an armed MIDI learn waits for a controller before it is cancelled (10 s unless a
    // test shortens it).
    static void setMidiLearnTimeoutForTesting (int milliseconds);

    // The mode switch's state applied to captions, edit buttons and the mode colours.
    void updateModeUI();

    // Parameter values into the visualiser (what it draws from).
    void updateVisualizerState();

    // The right-click menu of a learnable control: "MIDI Learn", its current controller and
    // "Remove Mapping".
    void showMidiLearnMenu (juce::Component* control, const juce::String& parameterID);

    // The menu itself, and what its result does: 1 arms a learn for the control's parameter,
    // 3 removes the parameter's mapping; anything else does nothing.
    juce::PopupMenu createMidiLearnMenu (const juce::String& parameterID);
    void handleMidiLearnMenuResult (int result, juce::Component* control, const juce::String& parameterID);

    // The colours of an A/B button for the active or the inactive slot.
    static void setCompareButtonColours (juce::TextButton& button, bool active);

    // The colour of a reverb mode (0 Space, 1 Plate, 2 Grain); a light cream for anything else.
    static juce::Colour colourForMode (int modeIndex);

    // Sets a parameter to a normalised value inside one change gesture, telling the host.
    void setParameterWithGesture (const juce::String& parameterID, float normalisedValue);

    // Gives one caption its font for the scale: "baseFontSize" x scale on the bold caption face.
    static void applyScaledFonts (float scale, juce::Typeface::Ptr typeface, juce::Label& label);

    //==============================================================================
    // Members, in the order they are built (and the reverse of the order they go).
    OrvalleAudioProcessor& audioProcessor;
    EditorSettings editorSettings;

    juce::Image backgroundImage;
    std::array<juce::Image, 7> knobStripImages;
    juce::Image modeSwitchImage;
    juce::Image reverseToggleImage;
    std::array<int, 7> knobFrameCounts {};

    FilmStripKnobWithPopup decayKnob, sizeKnob, predelayKnob, stereoDriftKnob, mixKnob, modeKnob, dampingKnob;
    ThreeWayModeSwitch modeSwitch;
    FreezeButton freezeButton;

    std::unique_ptr<ModEditPopup> modEditPopup;
    juce::TextButton modEditButton;
    std::array<std::unique_ptr<SliderAttachment>, 4> modAttachments;

    std::unique_ptr<ModEditPopup> dampEditPopup;
    juce::TextButton dampEditButton;
    std::array<std::unique_ptr<SliderAttachment>, 4> dampAttachments;

    std::unique_ptr<ModEditPopup> diffEditPopup;
    juce::TextButton diffEditButton;

    std::unique_ptr<ModEditPopup> grainEditPopup;
    juce::TextButton grainEditButton;
    std::array<std::unique_ptr<SliderAttachment>, 4> grainAttachments;

    std::array<std::unique_ptr<SliderAttachment>, 2> diffAttachments;

    std::unique_ptr<GraphicEQPopup> eqPopup;
    juce::TextButton eqButton;
    juce::Label eqLabel;

    juce::TextButton wetButton;
    std::unique_ptr<ButtonAttachment> wetLockAttachment;

    EQButtonLookAndFeel eqButtonLookAndFeel;
    std::array<std::unique_ptr<SliderAttachment>, 7> eqAttachments;

    TwoWayToggle reverseToggle;
    juce::ComboBox syncRateCombo;
    std::unique_ptr<ComboBoxAttachment> syncRateAttachment;
    TwoWayToggle powerToggle;

    ReverbVisualizer visualizer;

    // DECAY, SIZE, PRE-DLY, MOD, MIX, DIFF, DAMP, FWD, REV, SPACE, PLATE, GRAIN
    std::array<juce::Label, 12> captionLabels;
    std::array<ColorMarker, 3> modeColourMarkers { ColorMarker (juce::Colour (0xffee8833)),
                                                   ColorMarker (juce::Colour (0xff00ccaa)),
                                                   ColorMarker (juce::Colour (0xffaa44ff)) };
    ModeLabelsBackground modeLabelsBackground;

    SliderWithPopup inputGainSlider, outputGainSlider, highPassSlider, lowPassSlider;
    std::array<juce::Label, 4> smallSliderLabels;   // IN, OUT, HP, LP

    HorizontalPlasmaSlider widthSlider, pitchSlider;
    std::array<juce::Label, 2> plasmaLabels;        // WIDTH, SHIMMER

    std::array<VUMeter, 2> inputMeters, outputMeters;   // left, right

    std::array<std::unique_ptr<SliderAttachment>, 13> sliderAttachments;

    std::unique_ptr<BypassOverlay> bypassOverlay;

    juce::Label tooltipBar;
    InfoButton infoButton;
    bool tooltipsEnabled = true;
    std::array<TooltipMouseListener, 30> tooltipListeners;

    std::unique_ptr<ModernPresetSelectorWrapper> presetBar;

    juce::TextButton prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton;
    juce::TextButton abCompareAButton, abCompareBButton;
    juce::TextButton aboutButton;
    std::unique_ptr<AboutDialog> aboutDialog;

    PresetButtonLookAndFeel presetButtonLookAndFeel;
    WebsiteButtonLookAndFeel websiteButtonLookAndFeel;
    ThinRotaryKnobLookAndFeel gainKnobLookAndFeel, highPassKnobLookAndFeel, lowPassKnobLookAndFeel;
    MidiLearnMenuLookAndFeel midiLearnMenuLookAndFeel;
    SyncComboLookAndFeel syncComboLookAndFeel;

    CompareSnapshot compareSnapshotA, compareSnapshotB;
    bool compareIsA = true;

    std::unique_ptr<SwitchParameterListener> switchListener;

private:
    // The captions by the name the layout knows them under.
    enum Caption { decayCaption, sizeCaption, predelayCaption, modCaption, mixCaption, diffCaption,
                   dampCaption, fwdCaption, revCaption, spaceCaption, plateCaption, grainCaption };

    void setupLabel (juce::Label& label, const juce::String& text, bool isSmall);
    void setupCaptionLabel (juce::Label& label, const juce::String& text);
    void installValueFormatters();

    void onModeChanged (int index);
    void onFreezeClicked();
    void onReverseChanged (int state);
    void onBypassChanged (int state);
    void showBypassOverlay();

    void onModEditClicked();
    void onDampEditClicked();
    void onDiffEditClicked();
    void onGrainEditClicked();
    void onEqClicked();
    void hidePopups (std::initializer_list<juce::Component*> popups);
    void centrePopup (juce::Component& popup, int width, int height);

    void onCompareAClicked();
    void onCompareBClicked();
    void onTooltipsToggled();
    void onAboutClicked();

    void armMidiLearn (juce::Component* control, const juce::String& parameterID);

    bool midiLearnMenuShowing = false;   // a menu drawn with midiLearnMenuLookAndFeel is open
    juce::Image scaledBackground;        // backgroundImage's window part at the window's size in screen pixels

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvalleAudioProcessorEditor)
};

//==============================================================================
// Brings the four switch-like controls up to date when "mode", "freeze", "color" or "bypass"
// changes elsewhere (host, preset, MIDI, undo). The tree may call it on any thread, so it only
// posts a message holding a safe pointer to the editor, the identifier and the value; the
// message thread applies it if the editor still exists.
class OrvalleAudioProcessorEditor::SwitchParameterListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit SwitchParameterListener (OrvalleAudioProcessorEditor& owner) : editor (owner) {}

    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    OrvalleAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (SwitchParameterListener)
};

// For the host harness, which loads the plug-in as a host does and cannot reach the class: the
// plug-in exports this under its C name, and the harness looks it up in the loaded library. Keeps
// the editor's settings files inside the given folder (an empty path restores the default).
extern "C" __attribute__ ((visibility ("default"))) void orvalleSetEditorSettingsFolderForTesting (const char* path);
