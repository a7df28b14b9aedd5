# Fails the build when a source includes a header of a folder above its own. The folders
# of src/ and what each may include besides itself:
#   scan     (nothing: the primitives, encodings, fetch, frame and stored files)
#   sites    scan
#   actions  scan
#   history  scan sites
#   demo     scan sites
#   follow   scan sites actions history
#   app      scan sites actions history demo follow
#   cli      scan sites actions history demo follow
# Run as: cmake -DSRC_DIR=<src> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_scan "")
set(allowed_sites scan)
set(allowed_actions scan)
set(allowed_history scan sites)
set(allowed_demo scan sites)
set(allowed_follow scan sites actions history)
set(allowed_app scan sites actions history demo follow)
set(allowed_cli scan sites actions history demo follow)

set(faults "")
foreach(folder scan sites actions history demo follow app cli)
  file(GLOB_RECURSE sources "${SRC_DIR}/${folder}/*.h" "${SRC_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${line}")
      if(NOT used STREQUAL folder AND NOT used IN_LIST allowed_${folder})
        file(RELATIVE_PATH shown "${SRC_DIR}/.." "${source}")
        list(APPEND faults "${shown}: ${line} (${folder} may use only: ${allowed_${folder}})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes that run upward:\n${text}")
endif()
