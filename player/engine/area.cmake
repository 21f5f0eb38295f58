# The engine drives the tuner source filter and the splitter through their
# control interfaces (headers of those deliverables), makes the player's own
# decoders, and registers filter servers again through the foundation.
target_include_directories(player_engine PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(player_engine PUBLIC player_decoder player_foundation)
