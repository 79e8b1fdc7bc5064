# Embedded fonts. The TTF files are not kept in the repository: configure fetches pinned npm packages that ship the
# open-licence families (Inter, Nunito, Space Mono), checks them against known hashes, copies the needed weights
# under the resource file names the font catalogue looks up ("Inter-Regular.ttf" -> BinaryData::InterRegular_ttf)
# and compiles them into the plug-in as JUCE binary data. Include after the plug-in target exists.

find_program(ONDREL_NPM npm)
if(NOT ONDREL_NPM)
    message(FATAL_ERROR "npm is needed to fetch the embedded fonts (apt-get install npm)")
endif()

set(ONDREL_FONT_WORK_DIR ${CMAKE_BINARY_DIR}/fonts)
set(ONDREL_FONT_DIR ${ONDREL_FONT_WORK_DIR}/resources)
file(MAKE_DIRECTORY ${ONDREL_FONT_DIR})

# package | exact version | SHA-256 of the packed tarball
set(ONDREL_FONT_PACKAGES
    "inter|0.4.2|b5c1e5878c07a5637169da9f7b1f370c69709f1f8de55998e2522f7aa9dfe2a9"
    "nunito|0.4.2|0587c2bb273575fcd9238db5ea4405a65cb4f7ae8fcadfbef059c1b16ef8e773"
    "space-mono|0.4.2|70a908cc27d0194daaa70643238dc717b57eb670c6dc156185b0b818930fe2b2")

# resource file name | package | file inside the package; the order is the order of BinaryData::namedResourceList
set(ONDREL_FONT_FILES
    "Inter-Regular.ttf|inter|400Regular/Inter_400Regular.ttf"
    "Inter-Medium.ttf|inter|500Medium/Inter_500Medium.ttf"
    "Inter-SemiBold.ttf|inter|600SemiBold/Inter_600SemiBold.ttf"
    "Inter-Bold.ttf|inter|700Bold/Inter_700Bold.ttf"
    "SpaceMono-Regular.ttf|space-mono|400Regular/SpaceMono_400Regular.ttf"
    "SpaceMono-Bold.ttf|space-mono|700Bold/SpaceMono_700Bold.ttf"
    "Nunito-Regular.ttf|nunito|400Regular/Nunito_400Regular.ttf"
    "Nunito-Medium.ttf|nunito|500Medium/Nunito_500Medium.ttf"
    "Nunito-SemiBold.ttf|nunito|600SemiBold/Nunito_600SemiBold.ttf"
    "Nunito-Bold.ttf|nunito|700Bold/Nunito_700Bold.ttf")

foreach(entry IN LISTS ONDREL_FONT_PACKAGES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 package)
    list(GET fields 1 version)
    list(GET fields 2 expected_hash)

    set(tarball ${ONDREL_FONT_WORK_DIR}/expo-google-fonts-${package}-${version}.tgz)
    set(have_hash "")
    if(EXISTS ${tarball})
        file(SHA256 ${tarball} have_hash)
    endif()

    if(NOT have_hash STREQUAL expected_hash)
        message(STATUS "Fetching fonts: @expo-google-fonts/${package}@${version}")
        execute_process(
            COMMAND ${ONDREL_NPM} pack --silent "@expo-google-fonts/${package}@${version}"
            WORKING_DIRECTORY ${ONDREL_FONT_WORK_DIR}
            RESULT_VARIABLE npm_result
            OUTPUT_QUIET)
        if(NOT npm_result EQUAL 0 OR NOT EXISTS ${tarball})
            message(FATAL_ERROR "npm pack @expo-google-fonts/${package}@${version} failed (${npm_result})")
        endif()
        file(SHA256 ${tarball} have_hash)
        if(NOT have_hash STREQUAL expected_hash)
            file(REMOVE ${tarball})
            message(FATAL_ERROR "@expo-google-fonts/${package}@${version}: unexpected SHA-256 ${have_hash}")
        endif()
        file(REMOVE_RECURSE ${ONDREL_FONT_WORK_DIR}/${package})
    endif()

    if(NOT EXISTS ${ONDREL_FONT_WORK_DIR}/${package}/package)
        file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${ONDREL_FONT_WORK_DIR}/${package} PATTERNS "*.ttf")
    endif()
endforeach()

set(ONDREL_FONT_RESOURCES)
foreach(entry IN LISTS ONDREL_FONT_FILES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 resource_name)
    list(GET fields 1 package)
    list(GET fields 2 source)
    set(source_path ${ONDREL_FONT_WORK_DIR}/${package}/package/${source})
    if(NOT EXISTS ${source_path})
        message(FATAL_ERROR "Font file missing from @expo-google-fonts/${package}: ${source}")
    endif()
    configure_file(${source_path} ${ONDREL_FONT_DIR}/${resource_name} COPYONLY)
    list(APPEND ONDREL_FONT_RESOURCES ${ONDREL_FONT_DIR}/${resource_name})
endforeach()

juce_add_binary_data(ondrel_fonts
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${ONDREL_FONT_RESOURCES})

# PUBLIC so that tests and tools linking the plug-in library reach BinaryData.h as well.
target_link_libraries(OndrelDurud PUBLIC ondrel_fonts)
