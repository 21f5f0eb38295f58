# pelko_app_test(NAME name SOURCES ... [LIVE] [SHELL] [RECORDED] [SCREEN]
#                [LIBS ...] [TIMEOUT s] [PARTS part filter ...]): a test program of the player
# application, linked with the application and the support its kind shares:
#  SHELL     the real application object and main window started on the test's
#            thread (shell_test_support, first_start_support);
#  RECORDED  players, surfaces and lists that record their calls, the fake
#            clock and the fixtures (with the test's own application object);
#  LIVE      the real engine, the registered filter servers and the simulated
#            tuner playing the sample broadcast, and what its output is held
#            against (broadcast_checks);
#  SCREEN    the SDL display on the test's own Xvfb and its screenshots;
#  MANAGED   with SCREEN: a window manager (openbox) runs on that Xvfb.
#  PARTS     run as several CTest entries (see pelko_test).
set(PELKO_APP_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})
function(pelko_app_test)
  cmake_parse_arguments(A "LIVE;SHELL;RECORDED;SCREEN;MANAGED" "NAME;TIMEOUT" "SOURCES;LIBS;PARTS" ${ARGN})
  set(_app ${PELKO_APP_TESTS_DIR})
  set(_sources ${A_SOURCES} ${_app}/first_start_support.cpp)
  set(_libs player_app player_resources platform Darv_1Seg test_support ${A_LIBS})
  set(_includes ${CMAKE_SOURCE_DIR} ${_app})
  if(A_SHELL)
    list(APPEND _sources ${_app}/shell_test_support.cpp)
  endif()
  if(A_RECORDED)
    list(APPEND _sources ${_app}/playback_recorders.cpp ${_app}/lists_test_support.cpp
                         ${CMAKE_SOURCE_DIR}/tests/foundation/test_support.cpp)
    list(APPEND _includes ${CMAKE_SOURCE_DIR}/tests/foundation)
  endif()
  if(A_LIVE)
    list(APPEND _sources ${CMAKE_SOURCE_DIR}/tests/engine/engine_test_support.cpp
                         ${CMAKE_SOURCE_DIR}/tests/engine/com_environment.cpp ${_app}/broadcast_checks.cpp)
    list(APPEND _libs dshow_testfilters)
    list(APPEND _includes ${CMAKE_SOURCE_DIR}/tests/engine)
  endif()
  if(A_SCREEN)
    if(NOT TARGET PkgConfig::APP_TEST_X)
      pkg_check_modules(APP_TEST_X REQUIRED IMPORTED_TARGET x11)
    endif()
    list(APPEND _sources ${CMAKE_SOURCE_DIR}/tests/display/sdl_test_support.cpp
                         ${CMAKE_SOURCE_DIR}/tests/display/xvfb_session.cpp
                         ${CMAKE_SOURCE_DIR}/tests/display/screen_capture.cpp)
    if(A_SHELL)
      list(APPEND _sources ${_app}/screen_test_support.cpp)
    endif()
    list(APPEND _libs PkgConfig::APP_TEST_X test_pictures)
    list(APPEND _includes ${CMAKE_SOURCE_DIR}/tests/display)
  endif()
  if(A_MANAGED)
    if(NOT TARGET PkgConfig::APP_TEST_X_PROBE)
      pkg_check_modules(APP_TEST_X_PROBE REQUIRED IMPORTED_TARGET x11 xscrnsaver xfixes)
    endif()
    list(APPEND _sources ${CMAKE_SOURCE_DIR}/tests/display/x_probe.cpp)
    list(APPEND _libs PkgConfig::APP_TEST_X_PROBE)
  endif()
  set(_timeout)
  if(A_TIMEOUT)
    set(_timeout TIMEOUT ${A_TIMEOUT})
  endif()
  pelko_test(NAME ${A_NAME} ${_timeout} SOURCES ${_sources} LIBS ${_libs} PARTS ${A_PARTS})
  if(A_MANAGED)
    target_compile_definitions(${A_NAME} PRIVATE TEST_WINDOW_MANAGER="openbox")
  endif()
  # The player keeps its play list beside its program: a folder of each
  # program's own, so that programs run in parallel do not share one.
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/app/${A_NAME})
  target_include_directories(${A_NAME} PRIVATE ${_includes})
  # Starts without channels scan the sample broadcast on the simulated tuner.
  add_dependencies(${A_NAME} sample_broadcast)
  pelko_path_definitions(${A_NAME}
    APP_FIXTURES ${_app}/fixtures
    SAMPLE_BROADCAST ${CMAKE_BINARY_DIR}/broadcast)
  if(A_LIVE)
    add_dependencies(${A_NAME} Darv1SegSF Darv1SegPF regsvr32)
    pelko_path_definitions(${A_NAME}
      SOURCE_FILTER_MODULE $<TARGET_FILE:Darv1SegSF>
      SPLITTER_MODULE $<TARGET_FILE:Darv1SegPF>
      PELKO_REGSVR32 $<TARGET_FILE:regsvr32>)
  endif()
endfunction()
