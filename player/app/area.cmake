# The main window builds on the foundation's records, lists and files, the
# caption marks, the playback engine's messages and the tuner library it opens.
target_link_libraries(player_app PUBLIC player_foundation player_captions player_engine Darv_1Seg)
