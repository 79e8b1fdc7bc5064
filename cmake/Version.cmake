# Makes the product version (from project()) visible to the code.
configure_file(${CMAKE_CURRENT_LIST_DIR}/OndrelVersion.h.in ${CMAKE_BINARY_DIR}/generated/OndrelVersion.h @ONLY)
