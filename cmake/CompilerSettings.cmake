# Compiler launcher, warnings and the sanitizer build.

find_program(ONDREL_CCACHE ccache)
if(ONDREL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${ONDREL_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${ONDREL_CCACHE}")
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# Warnings for the project's own code only; JUCE's module sources keep their own settings.
add_library(ondrel_warnings INTERFACE)
target_compile_options(ondrel_warnings INTERFACE -Wall -Wextra -Wshadow -Wno-missing-field-initializers)

if(ONDREL_SANITIZERS)
    # Checks stay recoverable so that the suppression file applies; UBSAN_OPTIONS=halt_on_error=1 still stops at the first report.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ONDREL_THREAD_SANITIZER)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
