target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateReplyFetch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateServerAddress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateVersionCheck.cpp)
