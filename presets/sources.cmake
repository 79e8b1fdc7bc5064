target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ValueTreeReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZlibPayload.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSerializationService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeFileReplace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FactoryOverrides.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFolders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresetFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginPreferences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorPreferencesStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThemeSettingsStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArtistSettingsStore.cpp)
