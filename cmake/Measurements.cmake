# One folder per measurement under src/measure: its run, its command and its
# window side by side. A measurement's own CMakeLists.txt names its files in
# one call; each part joins the library of its layer (the run brevanto_measure,
# the command brevanto_cli, the window brevanto_ui), so the layers stay what
# scripts/check-layers.py checks while the feature keeps one home.
#
#   brevanto_measurement(RUN SineSweep.cpp ... COMMAND SweepCommand.cpp WINDOW SweepWindow.cpp)
#
# A new measurement is its folder plus one word in BREVANTO_MEASUREMENTS.
set(BREVANTO_MEASUREMENTS averaging latency localization report sweep)

function(brevanto_measurement)
  cmake_parse_arguments(PART "" "" "RUN;COMMAND;WINDOW" ${ARGN})
  if(PART_RUN)
    target_sources(brevanto_measure PRIVATE ${PART_RUN})
  endif()
  if(PART_COMMAND)
    target_sources(brevanto_cli PRIVATE ${PART_COMMAND})
  endif()
  if(PART_WINDOW AND BREVANTO_GUI)
    target_sources(brevanto_ui PRIVATE ${PART_WINDOW})
  endif()
endfunction()

# Called once every layer's library exists.
function(brevanto_add_measurements)
  foreach(measurement ${BREVANTO_MEASUREMENTS})
    add_subdirectory(${PROJECT_SOURCE_DIR}/src/measure/${measurement} ${PROJECT_BINARY_DIR}/src/measure/${measurement})
  endforeach()
endfunction()
