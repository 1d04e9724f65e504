# The include check: every source under src/ includes only folders its library builds on, as
# the zorblax_library declarations say. The second test runs the check on a source that
# includes upwards and passes only when the check names that line.
set(ZORBLAX_INCLUDE_RULES ${CMAKE_BINARY_DIR}/include_rules.txt)
zorblax_write_include_rules(${ZORBLAX_INCLUDE_RULES})
add_test(NAME include_direction
         COMMAND ${CMAKE_COMMAND} -DRULES=${ZORBLAX_INCLUDE_RULES}
                 -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
add_test(NAME include_direction_refuses_an_upward_include
         COMMAND ${CMAKE_COMMAND} -DRULES=${ZORBLAX_INCLUDE_RULES}
                 -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/include_check/src
                 -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
set_tests_properties(include_direction_refuses_an_upward_include PROPERTIES
  PASS_REGULAR_EXPRESSION "wrong_way.cpp:4: assets includes shell/program.h")
