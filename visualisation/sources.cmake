target_sources(OndrelDurud PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StackBlur.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhosphorBlur.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CpuPhosphorRenderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlowUpscale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpillImageOps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlowSpillOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveformVisualizerStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotBezel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayerCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TraceRaster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColumnRaster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowBlend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowBlendAvx2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlowStack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotComposer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotRenderThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FramePacer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveformVisualizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConfidenceBand.cpp)
# The rasteriser's coverage loop only vectorises when its square roots need not set errno and its selected
# divisions may run on every lane; neither changes a result.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/TraceRaster.cpp PROPERTIES
    COMPILE_OPTIONS "-fno-math-errno;-fno-trapping-math")
# The column rasteriser's square roots are single instructions only when they need not set errno.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ColumnRaster.cpp PROPERTIES COMPILE_OPTIONS "-fno-math-errno")
