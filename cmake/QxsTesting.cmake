# qxs_add_test(NAME name LABEL unit|db|e2e|gui [WIDGETS] SOURCES a.cpp ... [LIBS lib ...])
# Builds one GoogleTest program and registers its tests with CTest under the label. A gui test, or one marked
# WIDGETS (widgets over a database, say), runs with a widget application and offscreen.
# Every test gets QXS_SETTINGS_ROOT and QXS_STATE_ROOT under its own temporary folder from
# the test-support library, so no test touches /etc or the user's home.
function(qxs_add_test)
  cmake_parse_arguments(T "WIDGETS" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL MATCHES "^(unit|db|e2e|gui)$")
    message(FATAL_ERROR "qxs_add_test(${T_NAME}): LABEL must be unit, db, e2e or gui")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  qxs_warnings(${T_NAME})
  if(T_LABEL STREQUAL "gui" OR T_WIDGETS)
    set(main qxs_test_main_gui)
  else()
    set(main qxs_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${main} qxs_testsupport GTest::gtest GTest::gmock)
  set(env "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()
