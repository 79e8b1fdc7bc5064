target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ColourScales.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContrastLevels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FontCatalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SemanticTokens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThemeOverrides.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThemeRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Typography.cpp)
