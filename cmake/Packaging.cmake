# The Debian package and the user tarball (built by tools/package.sh with CPack). packaging/stage.sh lays out both
# trees from the build; CPack only archives them: the "system" component as the .deb (with its dependencies computed
# by dpkg-shlibdeps), the "user" component as the tarball. Include after the plug-in and the tools exist.

set(ONDREL_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package-stage)
set(ondrel_artefact JUCE_PLUGIN_ARTEFACT_FILE)
set(ondrel_vst3_bundle "$<TARGET_GENEX_EVAL:OndrelDurud_VST3,$<TARGET_PROPERTY:OndrelDurud_VST3,${ondrel_artefact}>>")
set(ondrel_lv2_bundle "$<TARGET_GENEX_EVAL:OndrelDurud_LV2,$<TARGET_PROPERTY:OndrelDurud_LV2,${ondrel_artefact}>>")
set(ondrel_packaging_files)
foreach(name IN ITEMS stage.sh factory-curves.sh man-page.sh bash-completion.sh help-texts.sh install.sh copyright
        lintian-overrides ondrel-durud.desktop ondrel-durud.svg ondrel-durud-standalone.1)
    list(APPEND ondrel_packaging_files ${PROJECT_SOURCE_DIR}/packaging/${name})
endforeach()

add_custom_command(
    OUTPUT ${ONDREL_PACKAGE_STAGE}/stamp
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/stage.sh ${ONDREL_PACKAGE_STAGE} ${PROJECT_VERSION}
        "${ondrel_vst3_bundle}" "${ondrel_lv2_bundle}" "$<TARGET_FILE:OndrelDurud_Standalone>"
        "$<TARGET_FILE:ondrel-durud>" "$<TARGET_FILE:ondrel_factory_devices>"
    COMMAND ${CMAKE_COMMAND} -E touch ${ONDREL_PACKAGE_STAGE}/stamp
    DEPENDS OndrelDurud_VST3 OndrelDurud_LV2 OndrelDurud_Standalone ondrel-durud ondrel_factory_devices
        ${ondrel_packaging_files} ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
    COMMENT "Laying out the package trees"
    VERBATIM)
add_custom_target(ondrel_package_stage DEPENDS ${ONDREL_PACKAGE_STAGE}/stamp)

install(DIRECTORY ${ONDREL_PACKAGE_STAGE}/system/ DESTINATION . COMPONENT system USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${ONDREL_PACKAGE_STAGE}/user/ DESTINATION . COMPONENT user USE_SOURCE_PERMISSIONS)
# tools/package.sh builds exactly what the packages need; CPack's install step must not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_PACKAGE_NAME ondrel-durud)
set(CPACK_PACKAGE_VENDOR "Korvath Instruments")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvath Instruments <support@korvath-instruments.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transfer curve analyser plug-in (VST3, LV2) for distortion devices")
# Debian shows the lines as they are: each under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Ondrel Durud measures the static transfer curve of a distortion, saturator or\n"
    "any other waveshaper. Placed after the device, it takes the device's output on\n"
    "its main input and the signal that feeds the device on its sidechain, plots\n"
    "one against the other live, and on freeze estimates the curve and saves it as\n"
    "a tfunc preset. Audio passes through untouched.\n"
    "\n"
    "This package holds the VST3 and LV2 plug-ins, a stand-alone application, the\n"
    "command-line tool ondrel-durud that measures recordings offline, and a set of\n"
    "factory curves.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.korvath-instruments.com/plugins/ondrel-durud/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
# Which tree each generator packs and its file name.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingPerGenerator.cmake)
include(CPack)
