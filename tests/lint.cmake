# clang-format over every tracked source and clang-tidy over every translation unit of this
# build, in the optimised build, the one that writes compile_commands.json. Either is skipped,
# and says so, where its tool is not installed. clang-tidy runs six processes at once, and ctest
# counts them against its -j.
if(ZORBLAX_SANITIZE OR ZORBLAX_FUZZ OR NOT CMAKE_EXPORT_COMPILE_COMMANDS)
  return()
endif()

add_test(NAME lint.format COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-format.sh)
set_tests_properties(lint.format PROPERTIES SKIP_RETURN_CODE 77)

set(zorblax_tidy_jobs 6)
add_test(NAME lint.tidy
         COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/tidy.py ${CMAKE_BINARY_DIR}
                 ${zorblax_tidy_jobs})
set_tests_properties(lint.tidy PROPERTIES SKIP_RETURN_CODE 77 PROCESSORS ${zorblax_tidy_jobs}
                                          TIMEOUT 1200)
