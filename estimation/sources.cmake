target_sources(ondrel_estimation
    PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/AdaptiveCapture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BinGrid.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CaptureDiagnostics.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CaptureService.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CpuFeatures.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CrossCorrelation.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CurvePostProcessing.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LatencyEstimation.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LegacyCapture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LocalRegression.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MarkerLatency.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OdrCapture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OrderStatistics.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RecordingChecks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Parallel.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ResidualSplit.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SegmentDetection.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SampleScreening.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SegmentMeanCapture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SincDelay.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Smoothing.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SweepHarmonics.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TestSignal.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TestSignalAnalysis.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TestSignalLocation.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WindowScan.cpp)

# The fast paths must give bit-for-bit the results of the plain formulas: no fused multiply-adds.
target_compile_options(ondrel_estimation PRIVATE -ffp-contract=off)
# The 256-bit paths are internal functions chosen at run time; their calling convention on builds without
# AVX does not matter.
target_compile_options(ondrel_estimation PRIVATE -Wno-psabi)

find_package(Threads REQUIRED)
target_link_libraries(ondrel_estimation PUBLIC Threads::Threads)
