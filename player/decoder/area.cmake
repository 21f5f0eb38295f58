# The video decoder decodes through libavcodec and reads GetCPUCaps.
pkg_check_modules(LIBAVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
target_link_libraries(player_decoder PUBLIC PkgConfig::LIBAVCODEC player_foundation)
