# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the game as a desktop application (included from the top
# CMakeLists.txt, after the zirk target and GNUInstallDirs):
#   bin/zirk                                   the game
#   share/zirk/hilfe.dat, info.dat             the two pages
#   share/applications/<id>.desktop            the menu entry
#   share/metainfo/<id>.metainfo.xml           the software-centre entry
#   share/icons/hicolor/<size>/apps/<id>.*     the icon, SVG and PNGs
#   share/doc/zirk/                            the licence texts, README
set(ZIRK_APP_ID io.github.zirk.Zirk)
set(ZIRK_DATA_SOURCE ${PROJECT_SOURCE_DIR}/data)

install(TARGETS zirk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The game finds its pages as ../share/zirk/ from its binary's directory:
# the installed layout has to keep that relation.
set(ZIRK_INSTALL_PAGE_DIR ${CMAKE_INSTALL_DATADIR}/zirk)
file(RELATIVE_PATH ZIRK_PAGES_FROM_BINARY ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zirk)
if(NOT ZIRK_PAGES_FROM_BINARY STREQUAL "../share/zirk")
  message(WARNING "the installed game looks for its pages in ../share/zirk beside "
    "${CMAKE_INSTALL_BINDIR}, but they go to ${ZIRK_INSTALL_PAGE_DIR}: "
    "F1 and F2 then work only with the pages in the working directory")
endif()
install(FILES ${ZIRK_DATA_SOURCE}/hilfe.dat ${ZIRK_DATA_SOURCE}/info.dat
  DESTINATION ${ZIRK_INSTALL_PAGE_DIR})

install(FILES ${ZIRK_DATA_SOURCE}/${ZIRK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZIRK_DATA_SOURCE}/${ZIRK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ZIRK_DATA_SOURCE}/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The game's licence, and that of the glyphs it draws with.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(document src/services/FONT-LICENSE.md README.md)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${document})
    install(FILES ${PROJECT_SOURCE_DIR}/${document} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endforeach()
