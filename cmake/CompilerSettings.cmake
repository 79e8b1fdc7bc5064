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
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
