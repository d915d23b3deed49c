# Runs the test program PROGRAM with a samples folder that does not exist:
# the tests that read samples must fail, each naming the missing folder, and
# the program must end as a failed run, not a crash.
set(missing "${CMAKE_CURRENT_BINARY_DIR}/no-samples-here")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LANTICA_SAMPLES=${missing} QT_QPA_PLATFORM=offscreen
          ${PROGRAM} --gtest_filter=${FILTER}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result STREQUAL "1")
  message(FATAL_ERROR "expected a failed run, got '${result}':\n${output}")
endif()
string(REGEX MATCHALL "Cartella dei campioni mancante: ${missing}/[a-z]+" named "${output}")
string(REGEX MATCH "([0-9]+) FAILED TEST" failed "${output}")
list(LENGTH named count)
if(count EQUAL 0 OR NOT failed OR NOT CMAKE_MATCH_1 EQUAL count)
  message(FATAL_ERROR "every failed test must name the missing folder (${count} did):\n${output}")
endif()
if(output MATCHES "\\[  PASSED  \\] [1-9]")
  message(FATAL_ERROR "a test that reads samples passed without them:\n${output}")
endif()
