# Compile definitions every JUCE compile of this project needs with Debian's JUCE 7.0.5.
# JUCE_DEBUG_XERRORS=0: a bare X server without a window manager (the tests' Xvfb) lacks atoms JUCE
# asks for, and a debug build would print every such harmless error, burying the tests' output.
set (ORVALLE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_DEBUG_XERRORS=0)

set (ORVALLE_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_processors
    juce::juce_dsp)

# orvalle_add_juce_library (name PLUGINHOST ON|OFF)
#
# A position-independent static library that compiles JUCE's modules exactly once. Consumers link
# it and get the modules' compile definitions and include directories re-exported, without the
# module sources (linking the juce:: targets directly would compile the modules a second time).
function (orvalle_add_juce_library name)
    cmake_parse_arguments (ARG "" "PLUGINHOST" "" ${ARGN})

    add_library (${name} STATIC)
    set_target_properties (${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)

    set (modules ${ORVALLE_JUCE_MODULES})
    set (defs ${ORVALLE_JUCE_DEFINITIONS})

    if (ARG_PLUGINHOST)
        list (APPEND modules juce::juce_audio_formats)
        list (APPEND defs JUCE_PLUGINHOST_VST3=1)
    else()
        list (APPEND defs JUCE_PLUGINHOST_VST3=0)
    endif()

    target_link_libraries (${name}
        PRIVATE
            ${modules}
            juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PUBLIC
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)

    target_compile_definitions (${name} PRIVATE ${defs})

    target_compile_definitions (${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories (${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
endfunction()

if (ORVALLE_SANITIZE)
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
endif()
