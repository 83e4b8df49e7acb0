#pragma once

#include <juce_core/juce_core.h>

// State blocks found by fuzzing, replayed by the unit tests and by the host harness's validate
// run (which hands them over as a host does). Each must be refused with nothing changed.
namespace StateBlockFindings
{
    inline juce::MemoryBlock fromBase64 (const char* text)
    {
        juce::MemoryOutputStream block;
        [[maybe_unused]] const auto decoded = juce::Base64::convertFromBase64 (block, text);
        jassert (decoded);
        return block.getMemoryBlock();
    }

    // An over-long UTF-8 form in an element's name: "PAR" C0 B2, where C0 B2 stands for "2".
    // Taken in, the name was saved back as other bytes, in blocks no later restore accepted.
    inline juce::MemoryBlock overLongElementName()
    {
        return fromBase64 ("VkMyIaAPAAA8UGFyYW1ldGVycz48UEFSwLIgaWQ9InNpemUiIC8+PSJsZWw3Ii8iPjwvUGFyYW1ldGVycz4=");
    }

    // An over-long UTF-8 form in an attribute's name: C1 9A for "Z". Taken in, the blocks saved
    // afterwards restored other properties.
    inline juce::MemoryBlock overLongAttributeName()
    {
        return fromBase64 (
            "VkMyISgB/zs8P3htbCB2ZXJzaW9uPSIwLjAiIGVuY29kaW5nPSJVVEYtOCI/PiA8UGFyYW1ldGVycyBDdXJyZW50X1NlbGVjdGVkX1ByZXNldD0iTXkg"
            "bGxhbCIgUHJlc2V0X0hhc1/BmmVEREREREREbl9Nb2RpZmllZD0iMCI+PFBBUkE0IGlkPSJkZWNheSIgdmFsdXU9IiBjYz0iLz48UEFSQU0gaWQ9Im1v"
            "ZGUiIHZhbHVlPSIvPiAgbnRfUyAaICAyLjAiLz48UEFSQU0gaWQ9IndldF9sb2NrIiB2YWx1ZT0iMS4wIi8+PFBBUkFNIGlkPSJocEZpLHRlciIgdnVl"
            "PSIxNjUuMCIvPjxQQVJBTSBpZD0ibW9kZV9rbm9iIiB2YWx1ZT0iMRIuMyIvPjwvUGFyYW1ldGVycz4A");
    }

    // "<?>" opens a processing instruction that runs on to the first "?>" after it, which stands
    // inside an element, where the XML parser loops for ever: restoring it froze the host.
    inline juce::MemoryBlock endlessProcessingInstruction()
    {
        return fromBase64 (
            "VkMyISgBAAA8Pz4gPFByLWFhbS0+ZXRlcj0gQ++7v2VudF9TZWxlY3QuMGIgZTwhLS1pbmc9IlVURi05Ijwtcm0tYT5hUFZDIiFlIDxQYS0tdHJzaW9uPSVQ"
            "UFBQUFAwLjEgfnVyci04Ij8+IDxuZz4gPEN1cnItOCI/PiBONGp1Y2UyMFJhbmVyPSBDdXJyLTgiPz4gTjRqPD94bWwgdmVyc2lvbj0iMS4wIiBlbmNv"
            "ZGluZz0iVVRGLTgiPz4uMSB+dXJyLTgiPz4gPG5nPiA8Q3Vyci04Ij8+IE40anVjZTIwUmFuZXI9IEN1cnItOCI/PiBONGp1Y2UyMFJhbmVnZEF1ZGlv"
            "UGFyYW1ldGVyaW9QYXJhbWV0ZXJFLS0tPj5yYW1ldGVncz4=");
    }
}
