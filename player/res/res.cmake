# The player's compiled resources, as an object library: the program and the
# tests that read its resources link it.
add_library(player_resources OBJECT)
pelko_resources(player_resources RC ${CMAKE_CURRENT_LIST_DIR}/Pelko.rc
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/strings.rc ${CMAKE_CURRENT_LIST_DIR}/resource.h
          ${CMAKE_CURRENT_LIST_DIR}/Pelko.ico ${CMAKE_CURRENT_LIST_DIR}/blank.cur)
target_link_libraries(player_resources PUBLIC platform)
