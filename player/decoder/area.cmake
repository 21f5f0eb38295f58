# The video decoder decodes through libavcodec and reads GetCPUCaps.
pkg_check_modules(LIBAVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
target_link_libraries(player_decoder PUBLIC PkgConfig::LIBAVCODEC player_foundation player_captions)
# The AVX2 rows are compiled for AVX2 alone; they run only where the probe finds it.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/decoder/ColorKernelsAvx2.cpp PROPERTIES COMPILE_OPTIONS -mavx2)
# The audio decoder decodes AAC through FAAD2.
pkg_check_modules(FAAD2 REQUIRED IMPORTED_TARGET faad2)
target_link_libraries(player_decoder PUBLIC PkgConfig::FAAD2)
