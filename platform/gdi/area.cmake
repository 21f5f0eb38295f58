# The drawing area: pixman for regions, FreeType and fontconfig for fonts.
pkg_check_modules(PELKO_GDI REQUIRED IMPORTED_TARGET pixman-1 freetype2 fontconfig)
target_link_libraries(platform PRIVATE PkgConfig::PELKO_GDI)
