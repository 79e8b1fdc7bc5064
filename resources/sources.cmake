# The fonts are binary data made by cmake/Fonts.cmake; the vector artwork is plain source.
target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/IconArtwork.cpp)
