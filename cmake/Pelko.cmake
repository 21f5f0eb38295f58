# Helpers shared by every folder's CMakeLists.

# Sources of a folder (not its tests): every .cpp directly in it.
function(pelko_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# Each test program gets a home of its own: its registry, documents and temp
# folders never touch the developer's, nor another test's (programs side by
# side would otherwise share one time-shift ring file). Its runtime folder is
# made under /tmp as it starts (with_runtime_folder.sh): the build tree may
# be too deep for the sockets made there. Windows stay headless unless a
# test starts a display of its own.
function(pelko_test_environment name)
  set(_home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${_home}/config ${_home}/data ${_home}/Documents ${_home}/tmp)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "TZ=Asia/Tokyo;HOME=${_home};TMPDIR=${_home}/tmp;XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data;XDG_DOCUMENTS_DIR=${_home}/Documents;PELKO_PROGRAM_DIR=${PELKO_PROGRAM_DIR};PELKO_DISPLAY=headless")
endfunction()

set(PELKO_WITH_RUNTIME_FOLDER ${CMAKE_CURRENT_LIST_DIR}/with_runtime_folder.sh)

# pelko_path_definitions(target NAME path [NAME path ...]): each NAME is the
# path as a string, found at run time relative to the program's own folder
# (tests/support/program_relative_path.h), so that compile commands name no
# clone's folder and the compiler cache serves every clone.
function(pelko_path_definitions target)
  set(_quote "\"")
  set(_pairs ${ARGN})
  while(_pairs)
    list(POP_FRONT _pairs _name _path)
    target_compile_definitions(${target} PRIVATE
      "${_name}=PelkoProgramRelativePath(${_quote}$<PATH:RELATIVE_PATH,${_path},$<TARGET_FILE_DIR:${target}>>${_quote})")
  endwhile()
  target_compile_options(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/program_relative_path.h>")
endfunction()

# pelko_test(NAME name SOURCES ... LIBS ... [PARTS part filter ...]): a
# GoogleTest program run by CTest. Tests run with the broadcast clock's zone
# and a private home, so that the registry and documents folder of the
# developer are never touched. PARTS runs the program as several CTest
# entries, name.part each running the cases its GoogleTest filter names, one
# after another (they share the program's folder), each within the time limit.
function(pelko_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;PARTS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_PARTS)
    add_test(NAME ${T_NAME} COMMAND ${PELKO_WITH_RUNTIME_FOLDER} $<TARGET_FILE:${T_NAME}>)
    pelko_test_environment(${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
    return()
  endif()
  while(T_PARTS)
    list(POP_FRONT T_PARTS _part _filter)
    set(_entry ${T_NAME}.${_part})
    add_test(NAME ${_entry} COMMAND ${PELKO_WITH_RUNTIME_FOLDER} $<TARGET_FILE:${T_NAME}> --gtest_filter=${_filter})
    pelko_test_environment(${_entry})
    set_tests_properties(${_entry} PROPERTIES TIMEOUT ${T_TIMEOUT} RESOURCE_LOCK ${T_NAME})
  endwhile()
endfunction()

# pelko_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark program (not run by CTest).
function(pelko_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark_main Threads::Threads)
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# pelko_live_bench(NAME name SOURCES ... LIBS ... [WINDOW]): a bench on the
# simulated tuner playing the sample broadcast through both filter servers
# (bench/live); WINDOW adds the main window's playback in a plain window.
function(pelko_live_bench)
  cmake_parse_arguments(B "WINDOW" "NAME" "SOURCES;LIBS" ${ARGN})
  set(_live ${CMAKE_SOURCE_DIR}/bench/live)
  set(_sources ${B_SOURCES} ${_live}/LiveBroadcast.cpp ${_live}/DrawnPictures.cpp)
  if(B_WINDOW)
    list(APPEND _sources ${_live}/LiveWindow.cpp)
    list(APPEND B_LIBS player_app player_resources)
  endif()
  pelko_bench(NAME ${B_NAME} SOURCES ${_sources} LIBS ${B_LIBS} Darv_1Seg platform)
  target_include_directories(${B_NAME} PRIVATE ${_live})
  add_dependencies(${B_NAME} Darv1SegSF Darv1SegPF regsvr32 sample_broadcast)
  pelko_path_definitions(${B_NAME}
    SAMPLE_BROADCAST ${CMAKE_BINARY_DIR}/broadcast
    PELKO_PROGRAM_DIR ${PELKO_PROGRAM_DIR}
    SOURCE_FILTER_MODULE $<TARGET_FILE:Darv1SegSF>
    SPLITTER_MODULE $<TARGET_FILE:Darv1SegPF>
    PELKO_REGSVR32 $<TARGET_FILE:regsvr32>)
endfunction()

# pelko_fuzz(NAME name SOURCES ... LIBS ... RUNS n): a libFuzzer target, run by
# CTest for a fixed number of iterations (at most a minute) over its seed folder.
function(pelko_fuzz)
  cmake_parse_arguments(F "" "NAME;RUNS;SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  set(_corpus ${CMAKE_BINARY_DIR}/fuzz/${F_NAME}-corpus)
  file(MAKE_DIRECTORY ${_corpus})
  # An input that runs a minute fails with its bytes written out, well before the test's own limit.
  # A run ends at its count or after a minute, whichever comes first, so that
  # a target whose inputs are large does not hold a two-core CI for minutes.
  add_test(NAME ${F_NAME} COMMAND ${PELKO_WITH_RUNTIME_FOLDER} $<TARGET_FILE:${F_NAME}> -runs=${F_RUNS} -max_total_time=60 -seed=1 -timeout=60 ${_corpus}
                                  ${F_SEEDS})
  pelko_test_environment(${F_NAME})
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 600)
  add_dependencies(fuzz_all ${F_NAME})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(pelko_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()

# pelko_version_resource(target DESCRIPTION "..." VERSION a.b.c.d): the version
# resource of a deliverable, read back by GetFileVersionInfoW. It is a
# NUL-separated "key=value" block in the ELF section ".pelko_version".
function(pelko_version_resource target)
  cmake_parse_arguments(V "" "DESCRIPTION;VERSION;NAME" "" ${ARGN})
  if(NOT V_NAME)
    set(V_NAME ${target})
  endif()
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.c)
  # Written only when its text changes: a configure with nothing changed
  # leaves the build with nothing to do.
  file(CONFIGURE OUTPUT ${_file} CONTENT
"/* Generated by pelko_version_resource. */
__attribute__((section(\".pelko_version\"), used, aligned(4)))
static const char pelko_version_resource[] =
    \"PELKOVER\\0\"
    \"CompanyName=DARVOLT\\0\"
    \"ProductName=Pelko\\0\"
    \"InternalName=${V_NAME}\\0\"
    \"FileDescription=${V_DESCRIPTION}\\0\"
    \"FileVersion=${V_VERSION}\\0\"
    \"ProductVersion=${V_VERSION}\\0\";
" @ONLY)
  target_sources(${target} PRIVATE ${_file})
endfunction()
