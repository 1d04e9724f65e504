# The desktop entry and the AppStream metadata must pass the validators distributions use, in
# their strictest mode.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME packaging.desktop_file COMMAND ${DESKTOP_FILE_VALIDATE} ${ZORBLAX_DESKTOP_FILE})
  # It prints its complaints and still succeeds when they are only hints.
  set_tests_properties(packaging.desktop_file PROPERTIES FAIL_REGULAR_EXPRESSION "error|warning|hint")
endif()
if(APPSTREAMCLI)
  add_test(NAME packaging.metainfo
           COMMAND ${APPSTREAMCLI} validate --pedantic --no-net --explain ${ZORBLAX_METAINFO})
endif()
