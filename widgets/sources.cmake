target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/IconButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IconButtonStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiLayerLogoButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiLayerLogoButtonStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextButtonStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextEditorStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextLabelStyle.cpp)
target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/NumberBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberBoxStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Rotary3DKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Rotary3DStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SliderTextEntry.cpp)
target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ComboBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComboBoxPopupLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComboBoxStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InlineComboBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InlineComboBoxAttachment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InlineComboBoxStyle.cpp)
target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PolledParameterAttachment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SliderAttachment.cpp)
target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DisplayScale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScaledEditorConstrainer.cpp)
target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TooltipDisplayPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TooltipDisplayStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WarningOverlayPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WarningOverlayStyle.cpp)
