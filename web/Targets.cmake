# The browser build's targets: the game page's files in build/web, and the
# unit tests that need no process, fork or captured standard error, run in node.
set(WEB_OUT "${CMAKE_SOURCE_DIR}/build/web")
set(WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# The font cut down to what the interface draws (ImGui's default range, Latin-1,
# and the ellipsis and replacement glyphs it falls back on): a thirtieth of the
# whole font, which was nearly half of the page's download.
find_program(PYFTSUBSET pyftsubset REQUIRED)
set(WEB_FONT_SUBSET "${CMAKE_BINARY_DIR}/font/DejaVuSans-Bold.ttf")
add_custom_command(OUTPUT "${WEB_FONT_SUBSET}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/font"
  COMMAND ${PYFTSUBSET} "${WEB_FONT}" --unicodes=U+0020-007E,U+00A0-00FF,U+2026,U+FFFD
          --layout-features= --no-hinting --desubroutinize "--output-file=${WEB_FONT_SUBSET}"
  DEPENDS "${WEB_FONT}" VERBATIM)
add_custom_target(web_font DEPENDS "${WEB_FONT_SUBSET}")
set(WEB_PAGE_FILES index.html sw.js manifest.webmanifest favicon.ico icons/icon-192.png
                   icons/icon-512.png)

add_executable(inkblade src/app/WebMain.cpp)
target_link_libraries(inkblade PRIVATE inkblade_app inkblade_warnings)
add_dependencies(inkblade web_font)
# The link packs the assets into inkblade.data: an edited asset links anew,
# or the page would go on playing the old one.
file(GLOB_RECURSE WEB_ASSETS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_target_properties(inkblade PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${WEB_OUT}"
                      LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js;${CMAKE_SOURCE_DIR}/web/library.js;${WEB_ASSETS};${WEB_FONT_SUBSET}")
target_link_options(inkblade PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -lidbfs.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=inkblade_audio_support
  -sEXPORTED_RUNTIME_METHODS=FS
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${WEB_FONT_SUBSET}@/fonts/DejaVuSans-Bold.ttf")
# The data package's loader names it by the path it was written to: cut to
# its name, so the page holds no path of the build machine.
add_custom_command(TARGET inkblade POST_BUILD
  COMMAND sed -i "s|${WEB_OUT}/||g" "${WEB_OUT}/inkblade.js" VERBATIM)
# The page, our own: Emscripten's HTML output is not used. Its files are
# copied whenever one changes, with or without a new link.
set(WEB_PAGE_OUTPUTS "")
foreach(f IN LISTS WEB_PAGE_FILES)
  get_filename_component(dir "${WEB_OUT}/${f}" DIRECTORY)
  add_custom_command(OUTPUT "${WEB_OUT}/${f}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/${f}" "${WEB_OUT}/${f}"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/${f}" VERBATIM)
  list(APPEND WEB_PAGE_OUTPUTS "${WEB_OUT}/${f}")
endforeach()
add_custom_target(web_page DEPENDS ${WEB_PAGE_OUTPUTS})
add_dependencies(inkblade web_page)

# build/dist: the page as it is hosted (scripts/make-dist), made again when
# one of its files changes.
set(WEB_DIST "${CMAKE_SOURCE_DIR}/build/dist")
set(WEB_DIST_INPUTS "${WEB_OUT}/inkblade.js;${WEB_OUT}/inkblade.wasm;${WEB_OUT}/inkblade.data")
foreach(f IN LISTS WEB_PAGE_FILES)
  list(APPEND WEB_DIST_INPUTS "${CMAKE_SOURCE_DIR}/web/${f}")
endforeach()
add_custom_command(OUTPUT "${WEB_DIST}/index.html"
  COMMAND python3 "${CMAKE_SOURCE_DIR}/scripts/make-dist" "${WEB_OUT}" "${WEB_DIST}"
  DEPENDS inkblade ${WEB_DIST_INPUTS} "${CMAKE_SOURCE_DIR}/scripts/make-dist"
          "${CMAKE_SOURCE_DIR}/web/SERVING.md" VERBATIM)
add_custom_target(dist ALL DEPENDS "${WEB_DIST}/index.html")

# GoogleTest from Debian's sources, built for wasm.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
enable_testing()
file(GLOB_RECURSE WEB_TEST_SOURCES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS tests/*.cpp)
# Out: what launches the game or a window, forks, captures standard error,
# or rumbles SDL game controllers (the desktop's haptics).
list(FILTER WEB_TEST_SOURCES EXCLUDE REGEX
     "RunTest\\.cpp$|^tests/e2e/|^tests/web/|Settings(Crash|Kind)?Test\\.cpp$|ResultCrashTest\\.cpp$|AnalyticsTest\\.cpp$|CommandLineTest\\.cpp$|HapticsTest\\.cpp$")
file(GLOB WEB_ONLY_TEST_SOURCES CONFIGURE_DEPENDS tests/web/*.cpp)
add_executable(inkblade_web_tests ${WEB_TEST_SOURCES} ${WEB_ONLY_TEST_SOURCES})
target_include_directories(inkblade_web_tests PRIVATE tests)
target_link_libraries(inkblade_web_tests PRIVATE inkblade_app inkblade_warnings PkgConfig::BOX2D gmock
                      gtest gtest_main)
target_compile_definitions(inkblade_web_tests PRIVATE
  INKBLADE_ASSETS="${CMAKE_SOURCE_DIR}/assets"
  INKBLADE_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
  INKBLADE_BINARY="")
# The tests read the real asset files through node.
target_link_options(inkblade_web_tests PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                    -sENVIRONMENT=node)
# Out as well: the replay folder's clean-up asks whether a temporary's writer
# still runs, and a page has no processes to ask about.
add_test(NAME WebUnitTests
         COMMAND node --no-experimental-fetch --stack-size=4000 $<TARGET_FILE:inkblade_web_tests>
                 --gtest_filter=-Replay.TheReplayFolderKeepsTheNewestWithinItsCountAndSize)
set_tests_properties(WebUnitTests PROPERTIES LABELS web ENVIRONMENT NODE_PATH=/usr/share/nodejs)

# The page in headless Chromium (tests/web/*.test.mjs), one at a time: each
# starts a browser on SwiftShader. They need `make web`'s build/web. A small
# machine draws a few frames a second there, and the play test may fight
# level 1 three times: its own waits call the game stalled long before ctest's
# time is up.
file(GLOB WEB_BROWSER_TESTS CONFIGURE_DEPENDS tests/web/*.test.mjs)
foreach(t IN LISTS WEB_BROWSER_TESTS)
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME WebPage.${name} COMMAND node ${t})
  set_tests_properties(WebPage.${name} PROPERTIES LABELS web RUN_SERIAL TRUE TIMEOUT 900 SKIP_RETURN_CODE 77
                       ENVIRONMENT "INKBLADE_SHOTS=${CMAKE_BINARY_DIR}/web-shots")
endforeach()
