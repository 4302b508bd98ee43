# SPDX-License-Identifier: GPL-2.0-or-later
# Browser tests: the web build in a headless Chromium, compared with the
# program on the headless host. The web build is made once, by its own
# Emscripten build tree beside this one.

# The reference: the program on the headless host, played by the same keys.
add_executable(zirk_web_reference ${CMAKE_CURRENT_LIST_DIR}/web_reference.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/headless/headless_host.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/headless/screen_text.cpp)
target_include_directories(zirk_web_reference PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zirk_web_reference PRIVATE zirk_core zirk_host_files zirk_replay zirk_png_writer GTest::gtest)
target_compile_definitions(zirk_web_reference PRIVATE ZIRK_PAGE_DIR="${PROJECT_SOURCE_DIR}/data")

# The keyboard events' translation: plain C++, tested natively.
add_executable(zirk_web_keys_tests ${CMAKE_CURRENT_LIST_DIR}/web_keys_tests.cpp
                                   ${PROJECT_SOURCE_DIR}/src/host_web/web_keys.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/null_host/null_host.cpp)
zirk_test_case_flags(${CMAKE_CURRENT_LIST_DIR}/web_keys_tests.cpp)
target_include_directories(zirk_web_keys_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zirk_web_keys_tests PRIVATE zirk_key_translation zirk_core zirk_host_files GTest::gtest GTest::gtest_main)
gtest_discover_tests(zirk_web_keys_tests DISCOVERY_TIMEOUT 60)

# Registered once, in the normal build: the sanitizers do not reach into the
# browser.
if(ZIRK_SANITIZE)
  return()
endif()
# Not skipped when Emscripten or Chromium is missing: scripts/setup-debian
# test installs them, and the tests then say what they lack.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZIRK_WEB_BUILD_DIR ${CMAKE_BINARY_DIR}/web)
add_test(NAME web_build COMMAND ${PROJECT_SOURCE_DIR}/scripts/web build ${ZIRK_WEB_BUILD_DIR})
# Everything in the browser waits for it: begun first.
set_tests_properties(web_build PROPERTIES FIXTURES_SETUP zirk_web_site LABELS web TIMEOUT 600 COST 1000)
# The keyboard's, the touch controls' and the pad's runs, and the games
# every engine must play alike (Chromium over its DevTools protocol,
# Firefox ESR over WebDriver BiDi). Each class is cut into shards, each in a
# browser of its own: they spend most of their time waiting for the game's
# tunes, so that they run at once and begin early.
foreach(part_and_shards IN ITEMS BrowserTest:1 TouchTest:2 PadTest:2 ChromiumGameTest:6 FirefoxGameTest:6)
  string(REPLACE ":" ";" part_and_shards ${part_and_shards})
  list(GET part_and_shards 0 part)
  list(GET part_and_shards 1 shards)
  foreach(shard RANGE 1 ${shards})
    add_test(NAME web_${part}_${shard}
      COMMAND Python3::Interpreter -B ${CMAKE_CURRENT_LIST_DIR}/test_browser.py
              --site ${ZIRK_WEB_BUILD_DIR}/site --reference-tool $<TARGET_FILE:zirk_web_reference>
              --shard ${shard}/${shards} ${part})
    set_tests_properties(web_${part}_${shard} PROPERTIES FIXTURES_REQUIRED zirk_web_site LABELS web TIMEOUT 600
                                                         COST 100)
  endforeach()
endforeach()
add_test(NAME web_PageDiskTest COMMAND Python3::Interpreter -B ${CMAKE_CURRENT_LIST_DIR}/test_page_disk.py --site ${ZIRK_WEB_BUILD_DIR}/site --pages ${PROJECT_SOURCE_DIR}/data)
set_tests_properties(web_PageDiskTest PROPERTIES FIXTURES_REQUIRED zirk_web_site LABELS web TIMEOUT 300)
# The page's replays: a game recorded on the headless host plays in the
# page from its link, and one the page recorded plays on the headless host.
add_executable(zirk_replay_link ${CMAKE_CURRENT_LIST_DIR}/replay_link_tool.cpp)
target_link_libraries(zirk_replay_link PRIVATE zirk_replay)
if(TARGET zirk_replay_tool)
# And the page's own games in the desktop program, where there is one.
set(zirk_replay_desktop)
if(TARGET zirk)
  set(zirk_replay_desktop --zirk $<TARGET_FILE:zirk>)
endif()
foreach(part IN ITEMS ChromiumReplayTest FirefoxReplayTest TouchReplayTest)
  add_test(NAME web_${part}
    COMMAND Python3::Interpreter -B ${CMAKE_CURRENT_LIST_DIR}/test_replay_page.py
            --site ${ZIRK_WEB_BUILD_DIR}/site --reference-tool $<TARGET_FILE:zirk_web_reference>
            --replay-tool $<TARGET_FILE:zirk_replay_tool> --link-tool $<TARGET_FILE:zirk_replay_link>
            ${zirk_replay_desktop} ${part})
  set_tests_properties(web_${part} PROPERTIES FIXTURES_REQUIRED zirk_web_site LABELS web TIMEOUT 600)
endforeach()
endif()
# Begun early, as the other games in the browser.
foreach(part IN ITEMS ChromiumReplayTest FirefoxReplayTest TouchReplayTest)
  if(TEST web_${part})
    set_tests_properties(web_${part} PROPERTIES COST 100)
  endif()
endforeach()
