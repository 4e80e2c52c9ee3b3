# Runs `engine_bench --signature-only` and compares the signature it prints with the
# number kept in the repository. Called by ctest with -DBENCH=<program> -DEXPECTED=<file>.
execute_process(COMMAND "${BENCH}" --signature-only
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "engine_bench --signature-only failed (${rc}):\n${out}${err}")
endif()
if(NOT out MATCHES "engine signature: ([0-9]+) turn steps")
  message(FATAL_ERROR "engine_bench printed no signature:\n${out}${err}")
endif()
set(actual "${CMAKE_MATCH_1}")
file(STRINGS "${EXPECTED}" expected REGEX "^[0-9]+$")
if(NOT expected)
  message(FATAL_ERROR "${EXPECTED} holds no signature number")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR
    "Engine signature changed: ${actual} turn steps, ${expected} kept in ${EXPECTED}.\n"
    "The engine plays differently. If that is meant, put the new number in that file and "
    "quote both numbers in the commit message; otherwise a change altered the game.")
endif()
message(STATUS "engine signature: ${actual} turn steps, as kept")
