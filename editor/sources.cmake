target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ArtistNameDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorLatencyDetection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorSave.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorScaling.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorTheme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LatencyDetector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LivePlotFeed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginProcessorEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveFileChooser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateReplyFetch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateServerAddress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateVersionCheck.cpp)
