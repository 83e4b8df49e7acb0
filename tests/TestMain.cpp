#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/TestMessageLoop.h"

#include <cstdio>
#include <dlfcn.h>

// JUCE installs its X error handlers only for what it takes to be a standalone application;
// without them a bare Xvfb display kills the process on the first harmless X error.
static juce::JUCEApplicationBase* createNoApplication()   { return nullptr; }

int main (int argc, char** argv)
{
    // JUCE loads libX11 itself and unloads it at shutdown. libX11 keeps its locale database and
    // resource names for the life of the process, reachable from its own globals: once it is
    // unloaded, LeakSanitizer sees them as leaked. Keep it loaded, as a program linked with it.
    dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);

    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    testing::InitGoogleTest (&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append (new TestMessageLoop::SettleAfterEachTest());
    const auto result = RUN_ALL_TESTS();

    // Nothing started during the run may outlive it: JUCE would never run or free it.
    if (! TestMessageLoop::settle())
    {
        std::fprintf (stderr, "%d delayed or posted calls were still pending at the end of the run\n",
                      TestMessageLoop::getNumPendingCalls());
        return 1;
    }

    return result;
}
