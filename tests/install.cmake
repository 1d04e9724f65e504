# The installed game, started from another directory. Not in sanitizer or fuzz builds.
find_program(XVFB Xvfb)
if(XVFB AND NOT ZORBLAX_SANITIZE AND NOT ZORBLAX_FUZZ)
  add_test(NAME install.from_any_directory
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.from_any_directory PROPERTIES TIMEOUT 120)
endif()
