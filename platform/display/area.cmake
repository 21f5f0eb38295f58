# The headless display saves framebuffers as PNG through libpng; the
# interactive one shows windows through SDL2, with X11's shape extension, and
# its notification-area icons over D-Bus through sd-bus.
pkg_check_modules(PELKO_DISPLAY REQUIRED IMPORTED_TARGET libpng sdl2 x11 xext xscrnsaver libsystemd)
target_link_libraries(platform PRIVATE PkgConfig::PELKO_DISPLAY)
