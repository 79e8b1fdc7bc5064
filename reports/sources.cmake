target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DiagnosticsReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterModelReport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalReport.cpp)
