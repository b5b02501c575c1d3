# Run after each build of a test program (see TestSuites.cmake): lists its
# suites and cases and writes the CTest file that runs one process per suite.
# -D EXE=<test program> -D SETTINGS=<settings file> -D OUT=<CTest file>
cmake_minimum_required(VERSION 3.22)
include(${SETTINGS})

# The listing starts the program's QApplication and nothing more; leaks of a
# sanitizer build are not its business.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          ${EXE} --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  # "Suite." or "Prefix/Suite/0.  # TypeParam = ..." then "  Case" or "  Case/0  # GetParam() = ..."
  string(REGEX REPLACE " +#.*$" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(line MATCHES "^  ([^ ]+)$" AND suite)
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

if(NOT TIME_SCALE)
  set(TIME_SCALE 1)
endif()
if(TIME_SCALE GREATER 1)
  math(EXPR case_limit "300 * ${TIME_SCALE}")
  list(APPEND ENVIRONMENT "NARDEX_TEST_CASE_TIMEOUT=${case_limit}")
endif()

# Lists (the environment) stay one value each.
set(props " ENVIRONMENT [==[${ENVIRONMENT}]==] LABELS [==[${LABELS}]==]")
if(RESOURCE_LOCK)
  string(APPEND props " RESOURCE_LOCK [==[${RESOURCE_LOCK}]==]")
endif()
if(FIXTURES_REQUIRED)
  string(APPEND props " FIXTURES_REQUIRED [==[${FIXTURES_REQUIRED}]==]")
endif()

math(EXPR case_timeout "300 * ${TIME_SCALE}")
set(content "# Written by TestSuitesDiscover.cmake after the build of ${EXE}\n")
foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} n)
  if(n EQUAL 0)
    continue()
  endif()
  if(suite IN_LIST ONE_PER_CASE)
    foreach(case IN LISTS cases_${suite})
      set(name "${PREFIX}${suite}.${case}")
      string(APPEND content "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.${case}]==] --gtest_brief=1)\n"
                            "set_tests_properties([==[${name}]==] PROPERTIES${props} TIMEOUT ${case_timeout})\n")
    endforeach()
  else()
    # A suite's cases run one after the other: the CTest time limit is the last
    # resort (the watchdog stops a single case first); COST starts the longest
    # suites first on a first run, before CTest has timings of its own.
    math(EXPR timeout "(300 + 60 * ${n}) * ${TIME_SCALE}")
    set(name "${PREFIX}${suite}")
    string(APPEND content "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
                          "set_tests_properties([==[${name}]==] PROPERTIES${props} TIMEOUT ${timeout} COST ${n})\n")
  endif()
endforeach()
file(WRITE ${OUT} "${content}")
