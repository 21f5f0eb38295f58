# pelko_resources(target RC file.rc [DEPENDS ...]): compiles a UTF-8 .rc file
# with windres (as a plain resource compiler, cpp as its preprocessor) and
# embeds the .res image into the target, which registers it at start-up.
find_program(PELKO_WINDRES x86_64-w64-mingw32-windres REQUIRED)
set(PELKO_RES_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_res.cmake CACHE INTERNAL "Writes the C source of a .res image")

function(pelko_resources target)
  cmake_parse_arguments(R "" "RC" "DEPENDS" ${ARGN})
  get_filename_component(_name ${R_RC} NAME_WE)
  get_filename_component(_dir ${R_RC} DIRECTORY)
  set(_res ${CMAKE_CURRENT_BINARY_DIR}/${target}_${_name}.res)
  set(_c ${CMAKE_CURRENT_BINARY_DIR}/${target}_${_name}_res.c)
  add_custom_command(OUTPUT ${_res}
    COMMAND ${PELKO_WINDRES} --preprocessor=cpp -c 65001 -O res -I ${_dir} ${R_RC} -o ${_res}
    DEPENDS ${R_RC} ${R_DEPENDS}
    COMMENT "Compiling resources ${_name}.rc"
    VERBATIM)
  add_custom_command(OUTPUT ${_c}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_res} -DOUTPUT=${_c} -P ${PELKO_RES_EMBED_SCRIPT}
    DEPENDS ${_res} ${PELKO_RES_EMBED_SCRIPT}
    VERBATIM)
  target_sources(${target} PRIVATE ${_c})
endfunction()
