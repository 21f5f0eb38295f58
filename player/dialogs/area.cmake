# The dialogs build on the foundation's widgets, records, tables and number
# fields and the caption marks of programme rows, and run the channel scan
# through the tuner library; they name the player's resources by their ids.
target_link_libraries(player_dialogs PUBLIC player_foundation player_captions Darv_1Seg)
target_include_directories(player_dialogs PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/res)
