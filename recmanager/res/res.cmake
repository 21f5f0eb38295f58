# The record manager's compiled resources, as an object library: the program
# and the tests that read its resources link it.
add_library(rman_resources OBJECT)
pelko_resources(rman_resources RC ${CMAKE_CURRENT_LIST_DIR}/RMan.rc
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/resource.h ${CMAKE_CURRENT_LIST_DIR}/Pelko.ico)
target_link_libraries(rman_resources PUBLIC platform)
