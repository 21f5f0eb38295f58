# The headless display saves framebuffers as PNG through libpng.
pkg_check_modules(PELKO_DISPLAY REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(platform PRIVATE PkgConfig::PELKO_DISPLAY)
