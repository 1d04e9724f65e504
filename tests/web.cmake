# The game in a browser page: the optimised build also builds the page with Emscripten (a build
# of its own in web/, as `make web` makes in build-web/), and a test plays it in Debian's
# headless chromium. Not in sanitizer or fuzz builds, which are about our native code. Where
# emscripten is not installed the test says so and is skipped.
if(ZORBLAX_SANITIZE OR ZORBLAX_FUZZ)
  return()
endif()

find_program(ZORBLAX_EMCMAKE emcmake)
set(zorblax_web_dir ${CMAKE_BINARY_DIR}/web)
if(NOT ZORBLAX_EMCMAKE)
  foreach(test web.page web.site web.engine.chromium web.engine.firefox web.engine.webkit)
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E echo
             "skipped: emscripten is not installed, so there is no browser page to test")
    set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
  endforeach()
  return()
endif()

include(ExternalProject)
# Emscripten's optimiser runs on node and needs Debian's node-acorn, which a node from
# elsewhere does not look for.
set(zorblax_node_path "NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}")
ExternalProject_Add(zorblax-web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${zorblax_web_dir}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env ${zorblax_node_path} ${CMAKE_COMMAND}
    -S <SOURCE_DIR> -B <BINARY_DIR> -G ${CMAKE_GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    -DCMAKE_BUILD_TYPE=Release -DZORBLAX_WERROR=${ZORBLAX_WERROR}
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  BUILD_COMMAND ${CMAKE_COMMAND} -E env ${zorblax_node_path} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)

# The scripted frames it is compared with come from this build's tool and content.
add_dependencies(zorblax-web zorblax-tool zorblax-content)
add_test(NAME web.page COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/page_test.py
                               ${zorblax_web_dir} ${CMAKE_BINARY_DIR})
set_tests_properties(web.page PROPERTIES TIMEOUT 300 RUN_SERIAL ON SKIP_RETURN_CODE 77)
add_test(NAME web.site COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/site_test.py
                               ${zorblax_web_dir})
set_tests_properties(web.site PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)

# The checks every engine shares, in each of the three engines players use; one that is not
# installed here says so and is skipped.
foreach(engine chromium firefox webkit)
  add_test(NAME web.engine.${engine}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/engines_test.py ${engine}
                   ${zorblax_web_dir} ${CMAKE_BINARY_DIR})
  set_tests_properties(web.engine.${engine} PROPERTIES TIMEOUT 180 RUN_SERIAL ON
                       SKIP_RETURN_CODE 77)
endforeach()
