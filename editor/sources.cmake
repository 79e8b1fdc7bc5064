target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ArtistNameDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptureCycle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlStrip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogCard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplaySettingsFlow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplaySettingsPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplaySettingsStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorMenus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorTheme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LatencyDetection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LatencyDetector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LatencyParameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LivePlotFeed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogoMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginProcessorEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSaveFlow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplaceFileDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveFileChooser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalCapture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalCurvesView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalProgressCard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalReportCard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckFlow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowFit.cpp)
# The strip's parameter-bound read-outs, pop-up panels and selectors.
target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/strip/ControlPanels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/strip/DisplayStyles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/strip/InlineComboBoxFactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/strip/ScaleDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/strip/SmoothingDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/strip/ValueDisplay.cpp)
