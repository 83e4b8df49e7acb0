#include <gtest/gtest.h>
#include "processor/OrvalleAudioProcessor.h"

TEST (ParameterLayout, HasFortyOneParameters)
{
    OrvalleAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 41);
}
