# The JIS X 0208 table of jis0208.cpp, generated from iconv's EUC-JP decoder.
add_executable(Jis0208TableGen ${CMAKE_CURRENT_LIST_DIR}/tablegen/Jis0208TableGen.cpp)
set_target_properties(Jis0208TableGen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tablegen)
set(_jis_table ${CMAKE_CURRENT_BINARY_DIR}/generated/Jis0208Table.inc)
add_custom_command(OUTPUT ${_jis_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND Jis0208TableGen ${_jis_table}
  DEPENDS Jis0208TableGen
  COMMENT "Generating the JIS X 0208 table from iconv")
target_sources(pelko_common PRIVATE ${_jis_table})
target_include_directories(pelko_common PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
