# Every file skins.rc names is an input of the compiled skin resources, so an
# incremental build picks up redrawn art whose names, and so skins.rc, stay the same.
file(STRINGS ${ART}/skins.rc _lines REGEX "^[0-9]+ [A-Z]+ \"[^\"]+\"$")
if(NOT _lines)
  message(FATAL_ERROR "${ART}/skins.rc names no files")
endif()
execute_process(COMMAND ${NINJA} -C ${BUILD} -t query player/player_resources_skins.res
  OUTPUT_VARIABLE _query COMMAND_ERROR_IS_FATAL ANY)
# The inputs are the lines before "outputs:".
string(FIND "${_query}" "outputs:" _end)
string(SUBSTRING "${_query}" 0 ${_end} _inputs)
file(RELATIVE_PATH _art_dir ${BUILD} ${ART})
set(_missing "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "^.*\"([^\"]+)\"$" "\\1" _name "${_line}")
  if(NOT _inputs MATCHES "\n +${_art_dir}/${_name}\n")
    list(APPEND _missing ${_name})
  endif()
endforeach()
if(_missing)
  message(FATAL_ERROR "the compiled skin resources do not depend on: ${_missing}")
endif()
list(LENGTH _lines _count)
message(STATUS "the compiled skin resources depend on all ${_count} drawn files")
