# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the game as a desktop application (included from the top
# CMakeLists.txt, after the zirk target and GNUInstallDirs):
#   bin/zirk                                   the game (games/zirk with ZIRK_FHS_GAMES)
#   share/zirk/hilfe.dat, info.dat             the two pages (share/games/zirk/ with ZIRK_FHS_GAMES)
#   share/man/man6/zirk.6                      the manual
#   share/applications/<id>.desktop            the menu entry
#   share/metainfo/<id>.metainfo.xml           the software-centre entry
#   share/icons/hicolor/<size>/apps/<id>.*     the icon, SVG and PNGs
#   share/doc/zirk/                            the licence texts, README, NEWS, docs/, the pages as UTF-8 text
option(ZIRK_FHS_GAMES "Install as a distribution's game: games/zirk, pages in share/games/zirk/, that path built in" OFF)

set(ZIRK_APP_ID io.github.zirk.Zirk)
set(ZIRK_DATA_SOURCE ${PROJECT_SOURCE_DIR}/data)

if(ZIRK_FHS_GAMES)
  # The Filesystem Hierarchy Standard's places for games; the pages' place
  # is absolute, so it is built into the program.
  set(ZIRK_INSTALL_BINARY_DIR games)
  set(ZIRK_INSTALL_PAGE_DIR ${CMAKE_INSTALL_DATADIR}/games/zirk)
  set(ZIRK_INSTALLED_PAGE_DIR_DEFINITION ZIRK_INSTALLED_PAGE_DIR="${CMAKE_INSTALL_PREFIX}/${ZIRK_INSTALL_PAGE_DIR}/")
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/host_sdl/host_options.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS ${ZIRK_INSTALLED_PAGE_DIR_DEFINITION})
else()
  # A relocatable install: the game finds its pages as ../share/zirk/ from
  # its binary's directory, so the layout has to keep that relation.
  set(ZIRK_INSTALL_BINARY_DIR ${CMAKE_INSTALL_BINDIR})
  set(ZIRK_INSTALL_PAGE_DIR ${CMAKE_INSTALL_DATADIR}/zirk)
  file(RELATIVE_PATH ZIRK_PAGES_FROM_BINARY ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zirk)
  if(NOT ZIRK_PAGES_FROM_BINARY STREQUAL "../share/zirk")
    message(WARNING "the installed game looks for its pages in ../share/zirk beside "
      "${CMAKE_INSTALL_BINDIR}, but they go to ${ZIRK_INSTALL_PAGE_DIR}: "
      "F1 and F2 then work only with the pages in the working directory")
  endif()
endif()

install(TARGETS zirk RUNTIME DESTINATION ${ZIRK_INSTALL_BINARY_DIR})
install(FILES ${ZIRK_DATA_SOURCE}/hilfe.dat ${ZIRK_DATA_SOURCE}/info.dat
  DESTINATION ${ZIRK_INSTALL_PAGE_DIR})
install(FILES ${ZIRK_DATA_SOURCE}/zirk.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES ${ZIRK_DATA_SOURCE}/${ZIRK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZIRK_DATA_SOURCE}/${ZIRK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ZIRK_DATA_SOURCE}/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The game's licence, that of the glyphs it draws with, and the two pages
# as UTF-8 text, for reading and searching outside the game.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${ZIRK_DATA_SOURCE}/hilfe.txt ${ZIRK_DATA_SOURCE}/info.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(document src/services/FONT-LICENSE.md README.md NEWS)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${document})
    install(FILES ${PROJECT_SOURCE_DIR}/${document} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endforeach()
# The notes README points to, in the same relation to it.
if(EXISTS ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
endif()
