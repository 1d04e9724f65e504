# The soak: seeded random games through the real program with the game's invariants checked at
# every frame, half of them played by the scenario bot with random hands jostling it. A short
# run is a test (under ASan, UBSan and LSan in the sanitizer build); longer ones are run by
# hand: zorblax-soak --games 500 --seed 1, in the content directory.
add_executable(zorblax-soak ${CMAKE_CURRENT_SOURCE_DIR}/soak/soak.cpp)
target_link_libraries(zorblax-soak PRIVATE zorblax_bot zorblax_shell zorblax_platform_script
                      zorblax_warnings)
# It plays the shipped levels, so building it builds them.
add_dependencies(zorblax-soak zorblax-content)
add_test(NAME soak.short COMMAND zorblax-soak --games 12 --seed 1
         WORKING_DIRECTORY ${ZORBLAX_CONTENT_DIR})
set_tests_properties(soak.short PROPERTIES TIMEOUT 300)
