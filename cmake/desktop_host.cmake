# SPDX-License-Identifier: GPL-2.0-or-later
# What the SDL host needs for its desktop chores, included after the
# zirk_sdl_host target: libpng, for the window's icon and for screenshots.
#
# The icon is built in: the committed 64 x 64 PNG as a byte array (decoded
# when the window opens), so the window has its icon wherever the binary
# lies.
find_package(PNG REQUIRED)
set(ZIRK_WINDOW_ICON ${PROJECT_SOURCE_DIR}/data/icons/hicolor/64x64/apps/io.github.zirk.Zirk.png)
set(ZIRK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(READ ${ZIRK_WINDOW_ICON} ZIRK_ICON_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," ZIRK_ICON_BYTES "${ZIRK_ICON_HEX}")
file(CONFIGURE OUTPUT ${ZIRK_GENERATED_DIR}/window_icon_png.inc
  CONTENT "// Generated from data/icons/hicolor/64x64/apps/io.github.zirk.Zirk.png; do not edit.\n${ZIRK_ICON_BYTES}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZIRK_WINDOW_ICON})
target_include_directories(zirk_sdl_host PRIVATE ${ZIRK_GENERATED_DIR})
# Screenshots go through the hosts' shared indexed-PNG writer.
target_link_libraries(zirk_sdl_host PUBLIC zirk_png_writer PNG::PNG)
# On X11 the host sets Xlib's error handler itself (src/host_sdl/x_error_guard.h);
# SDL only loads libX11 at run time, so the host links it. A build without
# X's headers has no guard and needs none.
if(UNIX AND NOT APPLE)
  find_package(X11 QUIET)
  if(X11_FOUND)
    target_compile_definitions(zirk_sdl_host PRIVATE ZIRK_HOST_X11=1)
    target_link_libraries(zirk_sdl_host PUBLIC X11::X11)
  endif()
endif()
# The suite's game can trace its picture changes on stderr
# (ZIRK_PACING_TRACE=1 in its environment), for the clock's end-to-end run.
if(ZIRK_TEST_PROBES)
  target_compile_definitions(zirk_sdl_host PRIVATE ZIRK_PACING_TRACE=1)
endif()
# The desktop's rules that hold on any platform.
target_sources(zirk_sdl_host PRIVATE ${PROJECT_SOURCE_DIR}/src/host_common/printable_text.cpp
  ${PROJECT_SOURCE_DIR}/src/host_common/config_paths.cpp
  ${PROJECT_SOURCE_DIR}/src/host_common/window_size_memory.cpp)
