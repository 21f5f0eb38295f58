# strmbase: the part of the filter base classes that lives in each filter
# server module (DllGetClassObject, DllCanUnloadNow and the registration
# entry, over the module's own g_Templates). Filter modules link it; as an
# object library its entry points always land in the module.
add_library(strmbase OBJECT ${CMAKE_CURRENT_LIST_DIR}/strmbase/dllentry.cpp)
target_link_libraries(strmbase PUBLIC platform)
# A module's references to its own class table must not bind to another
# module's table of the same name.
target_link_options(strmbase INTERFACE -Wl,-Bsymbolic)

# The audio renderer plays through SDL2's audio subsystem; the video
# renderer's test hook writes frames as PNG.
pkg_check_modules(PELKO_DSHOW REQUIRED IMPORTED_TARGET sdl2 libpng)
target_link_libraries(platform PRIVATE PkgConfig::PELKO_DSHOW)
