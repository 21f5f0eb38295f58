# The dialogs build on the foundation's widgets and records and name the
# player's resources by their ids.
target_link_libraries(player_dialogs PUBLIC player_foundation)
target_include_directories(player_dialogs PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/res)
