# One CTest test per GoogleTest suite: the cases of a suite run in one process,
# one after the other, each on its own fixture (its own dossier copy, the working
# context put back). Starting Qt and the Firebird engine once per suite instead
# of once per case is most of what a test run costs.
#
# nardex_add_test_suites(<test target> PREFIX <prefix>
#     [ONE_PER_CASE <suite>...] [ENVIRONMENT <var=value>...] [LABELS <label>...]
#     [RESOURCE_LOCK <name>] [FIXTURES_REQUIRED <fixture>...])
#
# The suites are listed after each build of the target (--gtest_list_tests);
# each becomes the test <prefix><suite> run with --gtest_filter=<suite>.*. The
# suites named in ONE_PER_CASE keep a process per case (<prefix><suite>.<case>),
# for cases that cannot share one. A failing case is named by GoogleTest's own
# report; a case that hangs is named and stopped by the test program's watchdog
# (NARDEX_TEST_CASE_TIMEOUT, tests/support/TestMain.cpp), and CTest's TIMEOUT,
# which grows with the number of cases, is only the last resort.
set(NARDEX_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesDiscover.cmake)
# A sanitizer build runs several times slower (the cases that start the program
# or build a year in child processes most of all): its time limits, CTest's and
# the watchdog's, are four times as long.
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  set(NARDEX_TEST_TIME_SCALE 4)
else()
  set(NARDEX_TEST_TIME_SCALE 1)
endif()

function(nardex_add_test_suites target)
  cmake_parse_arguments(A "" "PREFIX;RESOURCE_LOCK" "ONE_PER_CASE;ENVIRONMENT;LABELS;FIXTURES_REQUIRED" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/test-suites)
  set(settings ${dir}/${target}-settings.cmake)
  set(tests ${dir}/${target}-tests.cmake)
  file(MAKE_DIRECTORY ${dir})
  file(CONFIGURE OUTPUT ${settings} CONTENT
"set(PREFIX [==[${A_PREFIX}]==])
set(ONE_PER_CASE [==[${A_ONE_PER_CASE}]==])
set(ENVIRONMENT [==[${A_ENVIRONMENT}]==])
set(LABELS [==[${A_LABELS}]==])
set(RESOURCE_LOCK [==[${A_RESOURCE_LOCK}]==])
set(FIXTURES_REQUIRED [==[${A_FIXTURES_REQUIRED}]==])
set(TIME_SCALE ${NARDEX_TEST_TIME_SCALE})
")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D SETTINGS=${settings} -D OUT=${tests}
            -P ${NARDEX_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${tests}
    VERBATIM)
  # Before the first build the file is missing: CTest then has no test of it.
  file(WRITE ${dir}/${target}-include.cmake
"if(EXISTS [==[${tests}]==])
  include([==[${tests}]==])
else()
  add_test([==[${A_PREFIX}NOT_BUILT]==] [==[${target}-NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${dir}/${target}-include.cmake)
endfunction()
