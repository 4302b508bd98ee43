# SPDX-License-Identifier: GPL-2.0-or-later
# The game in a web page, built with Emscripten (emcmake cmake): the core
# unchanged behind the web host. The product is a folder of static files
# (site/index.html, zirk.js, zirk.wasm) and one self-contained zirk.html
# that plays when opened straight from disk.

set(ZIRK_WEB_DIR ${PROJECT_SOURCE_DIR}/src/host_web)
set(ZIRK_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# A run-time error is a C++ exception; the program's waits give the browser
# its turn through Asyncify.
target_compile_options(zirk_core PUBLIC -fexceptions -Oz)
# A run-time error is caught once, at the top, and then ends the program; so
# is a failed allocation of a maze's grids. Only those two functions catch:
# the frames in between need no landing pads (what they would free is freed
# with the page).
target_compile_options(zirk_core PUBLIC
  "-sEXCEPTION_CATCHING_ALLOWED=['_Z9TitleMenuv','_ZN12_GLOBAL__N_111CreateGridsER8MazeGridss']")

# The audio output's processor goes into the page as text: the page loads
# the worklet from a data URL, as a file path does not load from disk.
set(ZIRK_WORKLET_SOURCE ${CMAKE_BINARY_DIR}/speaker_worklet_source.js)
add_custom_command(OUTPUT ${ZIRK_WORKLET_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${ZIRK_WEB_DIR}/speaker_worklet.js -DOUTPUT=${ZIRK_WORKLET_SOURCE}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_text_to_js.cmake
  DEPENDS ${ZIRK_WEB_DIR}/speaker_worklet.js ${PROJECT_SOURCE_DIR}/cmake/web_text_to_js.cmake)
# The pages, in the page's own disk.
set(ZIRK_PAGE_FILES_SOURCE ${CMAKE_BINARY_DIR}/web_page_files.js)
set(ZIRK_WEB_PAGES ${PROJECT_SOURCE_DIR}/data/hilfe.dat ${PROJECT_SOURCE_DIR}/data/info.dat)
string(REPLACE ";" "|" ZIRK_WEB_PAGE_LIST "${ZIRK_WEB_PAGES}")
add_custom_command(OUTPUT ${ZIRK_PAGE_FILES_SOURCE}
  COMMAND ${CMAKE_COMMAND} "-DFILES=${ZIRK_WEB_PAGE_LIST}" -DOUTPUT=${ZIRK_PAGE_FILES_SOURCE}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_files_to_js.cmake
  DEPENDS ${ZIRK_WEB_PAGES} ${PROJECT_SOURCE_DIR}/cmake/web_files_to_js.cmake VERBATIM)
add_custom_target(zirk_web_worklet DEPENDS ${ZIRK_WORKLET_SOURCE} ${ZIRK_PAGE_FILES_SOURCE})

add_library(zirk_web_host OBJECT ${ZIRK_WEB_DIR}/web_host.cpp ${ZIRK_WEB_DIR}/web_keys.cpp
  ${ZIRK_WEB_DIR}/web_files.cpp)
target_sources(zirk_web_host PRIVATE ${ZIRK_WEB_DIR}/web_replay.cpp)
target_link_libraries(zirk_web_host PUBLIC zirk_core zirk_key_translation zirk_host_rules zirk_replay)

# The page's script, part by part; web_page.js, which joins them, comes last.
set(ZIRK_WEB_PAGE_PARTS
  ${ZIRK_WEB_DIR}/web_page_layout.js ${ZIRK_WEB_DIR}/web_page_keys.js ${ZIRK_WEB_DIR}/web_page_touch.js
  ${ZIRK_WEB_DIR}/web_page_pad.js ${ZIRK_WEB_DIR}/web_page_audio.js
  ${ZIRK_WEB_DIR}/web_page_replay.js
  ${ZIRK_WEB_DIR}/web_page.js)
set(ZIRK_WEB_PAGE_PRE_JS)
foreach(part IN LISTS ZIRK_WEB_PAGE_PARTS)
  list(APPEND ZIRK_WEB_PAGE_PRE_JS "SHELL:--pre-js ${part}")
endforeach()
set(ZIRK_WEB_LINK_INPUTS
  ${ZIRK_WEB_DIR}/web_library.js ${ZIRK_WEB_DIR}/web_disk.js ${ZIRK_WEB_PAGE_PARTS}
  ${ZIRK_WORKLET_SOURCE} ${ZIRK_PAGE_FILES_SOURCE})
set(ZIRK_WEB_LINK_OPTIONS
  -fexceptions -Oz
  -sENVIRONMENT=web
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384 "-sASYNCIFY_IMPORTS=['zirk_web_wait','zirk_web_end']"
  # Asyncify takes every function that may throw or call through a pointer
  # for one that may wait. These never wait: allocation, throwing and its
  # helpers, and the library's strings, which are built to throw (so that
  # every caller of theirs, the replay's reader and the keys' path among
  # them, was taken too). Leaving them as they are saves over a third of
  # the module.
  "-sASYNCIFY_REMOVE=['operator new*','operator delete*','malloc','free','emmalloc_*',\
'std::__2::__libcpp_allocate*','std::__2::__libcpp_deallocate*','std::__2::allocator_traits*',\
'std::__2::lock_guard*','std::terminate*','RaiseRunTimeError*','std::__2::__throw_*',\
'std::__2::basic_string*','std::logic_error*','__dynamic_cast','__cxa_*','__cxxabiv1::*']"
  # Only what the page's script and the embedded files use of the run-time.
  "-sINCOMING_MODULE_JS_API=['preRun']" -sTEXTDECODER=2
  -sMALLOC=emmalloc
  -sINITIAL_MEMORY=16777216
  # The page's own disk in place of Emscripten's file system, which is
  # more than half of the script.
  -sFILESYSTEM=0
  "SHELL:--js-library ${ZIRK_WEB_DIR}/web_library.js"
  "SHELL:--js-library ${ZIRK_WEB_DIR}/web_disk.js"
  "SHELL:--pre-js ${ZIRK_WORKLET_SOURCE}"
  "SHELL:--pre-js ${ZIRK_PAGE_FILES_SOURCE}"
  ${ZIRK_WEB_PAGE_PRE_JS})

# Emscripten only takes the spaces out of the script; terser also gives its
# local names one letter and drops what nothing calls. The page's object
# and Module keep their names: the tests and the page's parts reach them.
# ASCII only: the pages' bytes stay escapes, whatever a server says the
# script's characters are.
find_program(ZIRK_TERSER terser)
if(NOT ZIRK_TERSER)
  message(FATAL_ERROR "terser not found; scripts/setup-debian web installs it")
endif()
# Debian's terser finds its modules only through NODE_PATH when the node on
# the PATH is not Debian's own.
if(DEFINED ENV{NODE_PATH})
  set(ZIRK_NODE_PATH $ENV{NODE_PATH})
else()
  set(ZIRK_NODE_PATH /usr/share/nodejs)
endif()

function(zirk_web_program target directory)
  add_executable(${target} $<TARGET_OBJECTS:zirk_web_host>)
  target_link_libraries(${target} PRIVATE zirk_core zirk_key_translation zirk_host_rules zirk_replay)
  target_link_options(${target} PRIVATE ${ZIRK_WEB_LINK_OPTIONS} ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME zirk SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${directory} LINK_DEPENDS "${ZIRK_WEB_LINK_INPUTS}")
  add_dependencies(${target} zirk_web_worklet)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${ZIRK_NODE_PATH}
            ${ZIRK_TERSER} ${directory}/zirk.js --compress passes=2 --mangle reserved=[Module] --toplevel
            --format ascii_only=true -o ${directory}/zirk.min.js
    COMMAND ${CMAKE_COMMAND} -E rename ${directory}/zirk.min.js ${directory}/zirk.js
    VERBATIM)
endfunction()

# The folder: zirk.js with zirk.wasm beside it, compiled while it downloads.
zirk_web_program(zirk_web ${ZIRK_SITE_DIR})

add_custom_command(OUTPUT ${ZIRK_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZIRK_WEB_DIR}/index.html ${ZIRK_SITE_DIR}/index.html
  DEPENDS ${ZIRK_WEB_DIR}/index.html)
# The single file: the same module inside the script, the script inside the
# page.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${ZIRK_SITE_DIR}/zirk.html
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/web_single_page.py ${ZIRK_WEB_DIR}/index.html
          ${ZIRK_SITE_DIR}/zirk.js ${ZIRK_SITE_DIR}/zirk.wasm ${ZIRK_SITE_DIR}/zirk.html
  DEPENDS zirk_web ${ZIRK_WEB_DIR}/index.html ${PROJECT_SOURCE_DIR}/cmake/web_single_page.py)
add_custom_target(zirk_web_pages ALL DEPENDS ${ZIRK_SITE_DIR}/index.html ${ZIRK_SITE_DIR}/zirk.html)

# The page links to its licence and its source (GPL-2 section 3): both go
# beside it, the source as the release tarball of the committed tree under
# a name that does not change with the version. Outside a git checkout the
# tarball is that of the tree as it stands.
add_custom_target(zirk_web_source ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/LICENSE ${ZIRK_SITE_DIR}/LICENSE.txt
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/release --out ${CMAKE_BINARY_DIR}/release
          --copy ${ZIRK_SITE_DIR}/zirk-source.tar.gz
  VERBATIM)
