# The player's compiled resources, as an object library: the program and the
# tests that read its resources link it.
add_library(player_resources OBJECT)
pelko_resources(player_resources RC ${CMAKE_CURRENT_LIST_DIR}/Pelko.rc
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/strings.rc ${CMAKE_CURRENT_LIST_DIR}/resource.h
          ${CMAKE_CURRENT_LIST_DIR}/Pelko.ico ${CMAKE_CURRENT_LIST_DIR}/blank.cur)
target_link_libraries(player_resources PUBLIC platform)
# The channel-scan, reservation, iEPG and small modal dialogs.
pelko_resources(player_resources RC ${CMAKE_CURRENT_LIST_DIR}/dialogs_scan.rc
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dialogs_scan_ids.h ${CMAKE_CURRENT_LIST_DIR}/dialogs_scan_styles.h)

# The skin art, drawn at build time by tools/skins from the table in
# SkinArtTable.h and compiled as a second resource image of the player.
find_program(PELKO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(PELKO_CJPEG cjpeg REQUIRED)
set(PELKO_SKIN_ART_DIR ${CMAKE_CURRENT_BINARY_DIR}/skin-art CACHE INTERNAL "The generated skin art")
file(GLOB _skin_tools CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/skins/*.py)
# The resource compile depends on the drawn files, not only on skins.rc: new
# art under the same names leaves skins.rc as it was.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/SkinArtTable.h)
execute_process(
  COMMAND ${PELKO_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/skins/make_skin_art.py --list
          --table ${CMAKE_CURRENT_LIST_DIR}/SkinArtTable.h --out ${PELKO_SKIN_ART_DIR}
  OUTPUT_VARIABLE _skin_art_names OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" _skin_art_names "${_skin_art_names}")
list(TRANSFORM _skin_art_names PREPEND ${PELKO_SKIN_ART_DIR}/ OUTPUT_VARIABLE _skin_art_files)
add_custom_command(OUTPUT ${PELKO_SKIN_ART_DIR}/skins.rc ${_skin_art_files}
  COMMAND ${PELKO_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/skins/make_skin_art.py
          --table ${CMAKE_CURRENT_LIST_DIR}/SkinArtTable.h --out ${PELKO_SKIN_ART_DIR} --cjpeg ${PELKO_CJPEG}
  DEPENDS ${_skin_tools} ${CMAKE_CURRENT_LIST_DIR}/SkinArtTable.h
  COMMENT "Drawing the skin art"
  VERBATIM)
pelko_resources(player_resources RC ${PELKO_SKIN_ART_DIR}/skins.rc DEPENDS ${_skin_art_files})

# The option sheet's pages.
pelko_resources(player_resources RC ${CMAKE_CURRENT_LIST_DIR}/dialogs_options.rc
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/OptionsResource.h)

# The skinned lists' menus.
pelko_resources(player_resources RC ${CMAKE_CURRENT_LIST_DIR}/skinned_lists.rc)

# The channel window, its pages and the compact channel window.
pelko_resources(player_resources RC ${CMAKE_CURRENT_LIST_DIR}/dialogs_channel.rc
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dialogs_channel_ids.h ${CMAKE_CURRENT_LIST_DIR}/dialogs_channel_styles.h)
