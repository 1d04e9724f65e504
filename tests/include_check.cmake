# The include check: every source under src/ includes only folders its library builds on, as
# the zorblax_library declarations say, and the game's folders include of the platform only
# its contract. The second test runs the check on three sources, one that includes upwards, one
# that includes a header internal to the platform and one that includes the blits' paths, and
# passes only when the check names exactly those three lines.
set(ZORBLAX_INCLUDE_RULES ${CMAKE_BINARY_DIR}/include_rules.txt)
zorblax_write_include_rules(${ZORBLAX_INCLUDE_RULES})
add_test(NAME include_direction
         COMMAND ${CMAKE_COMMAND} -DRULES=${ZORBLAX_INCLUDE_RULES}
                 -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
add_test(NAME include_direction_refuses_wrong_includes
         COMMAND ${CMAKE_COMMAND} -DRULES=${ZORBLAX_INCLUDE_RULES}
                 -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/include_check/src
                 -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
set_tests_properties(include_direction_refuses_wrong_includes PROPERTIES
  PASS_REGULAR_EXPRESSION
  "wrong_way.cpp:4: assets includes shell/program.h.*inside_the_blits.cpp:4: playfield includes[ \n]+platform/blit/blit_paths.h,[ \n]+which[ \n]+is[ \n]+internal[ \n]+to[ \n]+platform[ \n].*inside_the_platform.cpp:4: playfield includes[ \n]+platform/internal/pages.h,[ \n]+which[ \n]+is[ \n]+internal[ \n]+to[ \n]+platform[ \n].*3 include\\(s\\) point the wrong way")
