# Tag marks live in the foundation, beside the skinned controls that draw them too.
target_link_libraries(player_captions PUBLIC player_foundation)
