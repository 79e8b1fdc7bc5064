# The plug-in. JUCE's shared-code target (OndrelDurud, a static library) holds all of the plug-in's code and
# the JUCE modules; the VST3, LV2 and Standalone targets add only their format's entry point. Tests, benchmarks and
# tools link the same library.

# LV2 hosts key sessions and presets on this URI: it must never change. The host tests read it from here too.
set(ONDREL_LV2_URI "https://www.korvath-instruments.com/plugins/ondrel-durud")

juce_add_plugin(OndrelDurud
    PRODUCT_NAME "Ondrel Durud"
    PLUGIN_NAME "Ondrel Durud"
    COMPANY_NAME "Korvath Instruments"
    COMPANY_WEBSITE ""
    COMPANY_EMAIL ""
    # The VST3 class version hosts see; the product version is PROJECT_VERSION.
    VERSION 0.1.0
    PLUGIN_MANUFACTURER_CODE KRVT
    PLUGIN_CODE OPXB
    FORMATS VST3 LV2 Standalone
    LV2URI "${ONDREL_LV2_URI}"
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    VST3_CAN_REPLACE_VST2 FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(OndrelDurud
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        # Allowed by the GPL licence the project uses JUCE under.
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Debian's JUCE defines the LV2 URI as the plug-in name before its generated JuceLV2Defines.h is read, so the
# wrapper gets the URI directly (only the wrapper's own files use it; the shared code stays as it is).
target_compile_definitions(OndrelDurud_LV2 PRIVATE "JucePlugin_LV2URI=\"${ONDREL_LV2_URI}\"")
# After JUCE's own step that writes the bundle's Turtle files: scale points, sidechain ports, validator findings.
add_custom_command(TARGET OndrelDurud_LV2 POST_BUILD
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/lv2-mend-bundle.sh "$<TARGET_FILE_DIR:OndrelDurud_LV2>" "${ONDREL_LV2_URI}"
    VERBATIM)

# JACK beside ALSA for the stand-alone app and the tool's hardware capture. JUCE loads libjack at run time, so nothing
# more is linked; only the audio-devices module's own source file reads the flag, so only it is compiled with it.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)

# The VST3 and LV2 wrappers build with the checked fixes to Debian's JUCE (see JucePatches.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/JucePatches.cmake)
ondrel_use_patched_juce(OndrelDurud_VST3 VST3)
ondrel_use_patched_juce(OndrelDurud_LV2 LV2)
# The software renderer's opaque image copy (the plot's finished frame) and the X11 window's repaint, for the plug-in
# and everything built on it.
ondrel_use_patched_juce_module(juce_graphics)
ondrel_use_patched_juce_module(juce_gui_basics)

target_include_directories(OndrelDurud
    PUBLIC
        ${PROJECT_SOURCE_DIR}
        ${CMAKE_BINARY_DIR}/generated)

# Each folder lists its own sources; a missing list stops the configure step.
include(${PROJECT_SOURCE_DIR}/plugin/sources.cmake)
include(${PROJECT_SOURCE_DIR}/processor/sources.cmake)
include(${PROJECT_SOURCE_DIR}/presets/sources.cmake)
include(${PROJECT_SOURCE_DIR}/reports/sources.cmake)
include(${PROJECT_SOURCE_DIR}/update/sources.cmake)
include(${PROJECT_SOURCE_DIR}/editor/sources.cmake)
include(${PROJECT_SOURCE_DIR}/visualisation/sources.cmake)
include(${PROJECT_SOURCE_DIR}/widgets/sources.cmake)
include(${PROJECT_SOURCE_DIR}/design/sources.cmake)
include(${PROJECT_SOURCE_DIR}/resources/sources.cmake)

target_link_libraries(OndrelDurud
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_extra
        PkgConfig::ONDREL_CODECS
        ondrel_warnings
    PUBLIC
        ondrel_estimation
        juce::juce_recommended_config_flags)

# Consumers other than JUCE's own wrappers (tests, benchmarks, tools) see the module headers the same way.
add_library(ondrel_plugin_core INTERFACE)
target_link_libraries(ondrel_plugin_core INTERFACE OndrelDurud PkgConfig::ONDREL_CODECS)
target_include_directories(ondrel_plugin_core INTERFACE $<TARGET_PROPERTY:OndrelDurud,INCLUDE_DIRECTORIES>)
