# Fails the build when a built-in site file breaks a rule of the loader: runs
# `shuhai-cli site check` on each and writes STAMP when all pass.
#   cmake -DCLI=... -DFILES=a.toml;b.toml -DSTAMP=... -P check_sites.cmake
foreach(file IN LISTS FILES)
  execute_process(COMMAND "${CLI}" site check "${file}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${errors}")
  endif()
endforeach()
file(WRITE "${STAMP}" "checked\n")
