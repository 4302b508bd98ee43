# SPDX-License-Identifier: GPL-2.0-or-later
# zirk.exe on Windows, included after the zirk target: a program of the
# window subsystem (no console opens at a double-click; started from one it
# writes its lines there, sdl_process.h), with its icon, manifest and
# version information from a resource built here.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZIRK_ICON_DIR ${PROJECT_SOURCE_DIR}/data/icons/hicolor)
set(ZIRK_ICON_PNGS)
foreach(size 16 32 48 64 128 256)
  list(APPEND ZIRK_ICON_PNGS ${ZIRK_ICON_DIR}/${size}x${size}/apps/io.github.zirk.Zirk.png)
endforeach()
set(ZIRK_ICO ${CMAKE_BINARY_DIR}/generated/zirk.ico)
add_custom_command(OUTPUT ${ZIRK_ICO}
  COMMAND Python3::Interpreter -B ${PROJECT_SOURCE_DIR}/cmake/make_ico.py ${ZIRK_ICO} ${ZIRK_ICON_PNGS}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/make_ico.py ${ZIRK_ICON_PNGS}
  COMMENT "The program's icon")
set(ZIRK_RC_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(ZIRK_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
set(ZIRK_MANIFEST ${CMAKE_BINARY_DIR}/generated/zirk.exe.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/host_sdl/zirk.exe.manifest ${ZIRK_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/host_sdl/zirk.rc.in ${CMAKE_BINARY_DIR}/generated/zirk.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/zirk.rc PROPERTIES OBJECT_DEPENDS "${ZIRK_ICO};${ZIRK_MANIFEST}")
target_sources(zirk PRIVATE ${CMAKE_BINARY_DIR}/generated/zirk.rc)
set_target_properties(zirk PROPERTIES WIN32_EXECUTABLE ON)
# SDL's WinMain, which hands main its arguments in UTF-8.
target_link_libraries(zirk PRIVATE SDL2::SDL2main)
# The known folders (Pictures, the roaming application data).
target_link_libraries(zirk_sdl_host PUBLIC shell32 ole32 uuid)
