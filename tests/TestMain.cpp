#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// JUCE installs its X error handlers only for what it takes to be a standalone application;
// without them a bare Xvfb display kills the process on the first harmless X error.
static juce::JUCEApplicationBase* createNoApplication()   { return nullptr; }

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
