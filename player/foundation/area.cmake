# Skins: zlib-packed bitmaps and fonts, JPEG images (libjpeg's API 62).
pkg_check_modules(PLAYER_FOUNDATION_IMAGES REQUIRED IMPORTED_TARGET libjpeg zlib)
target_link_libraries(player_foundation PUBLIC PkgConfig::PLAYER_FOUNDATION_IMAGES)
