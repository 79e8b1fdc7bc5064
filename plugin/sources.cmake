target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PluginEntry.cpp)
