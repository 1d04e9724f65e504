# The real game in a real window under Xvfb, driven with xdotool. Not in sanitizer builds: the
# X libraries' own allocations are not ours to judge.
find_program(XVFB Xvfb)
find_program(XDOTOOL xdotool)
if(XVFB AND XDOTOOL AND NOT ZORBLAX_SANITIZE AND NOT ZORBLAX_FUZZ)
  add_test(NAME e2e.window COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window_test.py
                                   ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e.window PROPERTIES TIMEOUT 180 RUN_SERIAL ON)
  # The real game's sound, through SDL's disk audio driver into a file.
  add_test(NAME e2e.sound COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/sound_test.py
                                  ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e.sound PROPERTIES TIMEOUT 180 RUN_SERIAL ON)
endif()
# Where no window can be opened (no display to reach), the game says so and ends with status 1.
# It needs no X server; not in sanitizer builds, whose leak check would judge the early exit.
if(NOT ZORBLAX_SANITIZE AND NOT ZORBLAX_FUZZ)
  add_test(NAME e2e.no_display
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/no_display_test.py
                   ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e.no_display PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()
