# The main window builds on the foundation's records, lists and files.
target_link_libraries(player_app PUBLIC player_foundation)
