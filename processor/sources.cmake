target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioPath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BackgroundJob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptureAlignment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptureScreening.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetHooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RefitWorker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StereoHistoryBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalFollower.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalRecorder.cpp)
