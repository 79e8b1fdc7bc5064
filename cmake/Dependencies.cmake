# Third-party packages, all from Debian: JUCE 7.0.5 with its VST3 SDK, GoogleTest, Google Benchmark,
# and the codec libraries Debian removed from JUCE's sources.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian strips JUCE's bundled FLAC and Ogg-Vorbis code, so juce_audio_formats links the system ones.
pkg_check_modules(ONDREL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

if(ONDREL_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

if(ONDREL_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
