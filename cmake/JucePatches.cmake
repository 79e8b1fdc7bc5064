# Debian's JUCE with the few fixes and speed-ups in cmake/juce-patches, without copying JUCE into the project. At
# configure time the build folder gets an overlay of Debian's module tree: real folders, a symbolic link for every
# unchanged file, and a patched copy of each file a patch changes. A patch applies only when its context matches
# exactly, so a JUCE update that changes a patched file stops the configure step instead of building an unpatched or
# misapplied module.
# Only the plug-in format wrappers and the patched modules' own source files compile against the overlay; everything
# else keeps Debian's paths, so the compiler cache keeps hitting for it, and the overlay is made again only when a
# patch or JUCE changes.

set(ONDREL_JUCE_OVERLAY "${CMAKE_BINARY_DIR}/juce-modules")
file(GLOB ondrel_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT ondrel_juce_patches)

find_program(ONDREL_PATCH_PROGRAM patch REQUIRED)

# Files the patches change, relative to the module folder (from their "+++ b/..." lines).
set(ondrel_juce_patched_files)
set(ondrel_juce_overlay_key "${JUCE_MODULES_DIR}")
foreach(patch_file IN LISTS ondrel_juce_patches)
    file(STRINGS "${patch_file}" targets REGEX "^\\+\\+\\+ b/")
    foreach(line IN LISTS targets)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*" "\\1" relative "${line}")
        list(APPEND ondrel_juce_patched_files "${relative}")
        file(SHA256 "${JUCE_MODULES_DIR}/${relative}" source_hash)
        string(APPEND ondrel_juce_overlay_key " ${relative}:${source_hash}")
    endforeach()
    file(SHA256 "${patch_file}" patch_hash)
    string(APPEND ondrel_juce_overlay_key " ${patch_file}:${patch_hash}")
endforeach()

set(ondrel_juce_overlay_stamp "${CMAKE_BINARY_DIR}/juce-modules.stamp")
set(ondrel_juce_overlay_built "")
if(EXISTS "${ondrel_juce_overlay_stamp}")
    file(READ "${ondrel_juce_overlay_stamp}" ondrel_juce_overlay_built)
endif()

# Rebuilt only when JUCE or a patch changed: an untouched overlay keeps its files' times, so nothing recompiles.
if(NOT ondrel_juce_overlay_built STREQUAL ondrel_juce_overlay_key OR NOT IS_DIRECTORY "${ONDREL_JUCE_OVERLAY}")
    file(REMOVE "${ondrel_juce_overlay_stamp}")
    file(REMOVE_RECURSE "${ONDREL_JUCE_OVERLAY}")
    # Real folders, linked files: relative includes ("../../x.h") then resolve inside the overlay.
    execute_process(COMMAND cp -rs "${JUCE_MODULES_DIR}" "${ONDREL_JUCE_OVERLAY}" RESULT_VARIABLE copied)
    if(NOT copied EQUAL 0)
        message(FATAL_ERROR "Could not make the JUCE module overlay in ${ONDREL_JUCE_OVERLAY}")
    endif()
    foreach(relative IN LISTS ondrel_juce_patched_files)
        file(REMOVE "${ONDREL_JUCE_OVERLAY}/${relative}")
        file(COPY_FILE "${JUCE_MODULES_DIR}/${relative}" "${ONDREL_JUCE_OVERLAY}/${relative}")
    endforeach()
    foreach(patch_file IN LISTS ondrel_juce_patches)
        execute_process(
            COMMAND "${ONDREL_PATCH_PROGRAM}" --strip=1 --forward --fuzz=0 --batch --no-backup-if-mismatch
                --input=${patch_file}
            WORKING_DIRECTORY "${ONDREL_JUCE_OVERLAY}"
            RESULT_VARIABLE patched
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patched EQUAL 0)
            file(REMOVE_RECURSE "${ONDREL_JUCE_OVERLAY}")
            message(FATAL_ERROR "${patch_file} no longer applies to the JUCE modules in ${JUCE_MODULES_DIR}; "
                "check whether that JUCE still has the fault, then update or remove the patch.\n${patch_output}")
        endif()
    endforeach()
    file(WRITE "${ondrel_juce_overlay_stamp}" "${ondrel_juce_overlay_key}")
endif()

# ondrel_use_patched_juce(TARGET KIND): TARGET (a plug-in format target of juce_add_plugin) compiles JUCE's KIND
# wrapper (VST3, LV2, ...) from the overlay and finds the module headers there first.
function(ondrel_use_patched_juce target kind)
    set(wrapper juce_audio_plugin_client_${kind})
    get_target_property(sources ${wrapper} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/" "${ONDREL_JUCE_OVERLAY}/")
    set_property(TARGET ${wrapper} PROPERTY INTERFACE_SOURCES "${sources}")
    target_include_directories(${target} BEFORE PRIVATE "${ONDREL_JUCE_OVERLAY}")
endfunction()

# ondrel_use_patched_juce_module(MODULE): every target that compiles MODULE (juce_graphics, ...) compiles its source
# files from the overlay, whose relative includes then take the patched headers. The patches to such a module change
# only code that its own source files instantiate (the software renderer's fills), so other files may keep reading
# Debian's unchanged headers.
function(ondrel_use_patched_juce_module module)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/" "${ONDREL_JUCE_OVERLAY}/")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
