# The main window builds on the foundation's records, lists and files, the
# caption marks, the playback engine's messages and the tuner library it opens;
# it names the player's resources by their ids.
target_link_libraries(player_app PUBLIC player_foundation player_captions player_engine Darv_1Seg)
target_include_directories(player_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/res)
# The main window runs the player's dialogs.
target_link_libraries(player_app PUBLIC player_dialogs)
