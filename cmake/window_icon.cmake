# SPDX-License-Identifier: GPL-2.0-or-later
# The window's icon, built into the SDL host: the committed 64 x 64 PNG as a
# byte array (decoded with libpng when the window opens), so the window has
# its icon wherever the binary lies. Included after the zirk_sdl_host target.
find_package(PNG REQUIRED)
set(ZIRK_WINDOW_ICON ${PROJECT_SOURCE_DIR}/data/icons/hicolor/64x64/apps/io.github.zirk.Zirk.png)
set(ZIRK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(READ ${ZIRK_WINDOW_ICON} ZIRK_ICON_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," ZIRK_ICON_BYTES "${ZIRK_ICON_HEX}")
file(CONFIGURE OUTPUT ${ZIRK_GENERATED_DIR}/window_icon_png.inc
  CONTENT "// Generated from data/icons/hicolor/64x64/apps/io.github.zirk.Zirk.png; do not edit.\n${ZIRK_ICON_BYTES}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZIRK_WINDOW_ICON})
target_include_directories(zirk_sdl_host PRIVATE ${ZIRK_GENERATED_DIR})
target_link_libraries(zirk_sdl_host PUBLIC PNG::PNG)
