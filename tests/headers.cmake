# Every header of the game and its tools compiles on its own: each gets a source file that
# includes only it, and the build compiles them all.
set(header_sources "")
foreach(root src tools)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/*.h)
  foreach(header ${headers})
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/${root} ${header})
    string(MAKE_C_IDENTIFIER ${root}/${name} id)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/headers/${id}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${name}\"\n")
    list(APPEND header_sources ${source})
  endforeach()
endforeach()
add_library(zorblax_header_check OBJECT ${header_sources})
target_include_directories(zorblax_header_check PRIVATE ${PROJECT_SOURCE_DIR}/src
                                                        ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(zorblax_header_check PRIVATE SDL2::SDL2 zorblax_warnings)

# The tests' shared helpers are held to the same rule, with what the suites link.
file(GLOB support_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.h)
set(support_header_sources "")
foreach(header ${support_headers})
  get_filename_component(name ${header} NAME)
  string(MAKE_C_IDENTIFIER tests/support/${name} id)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/headers/${id}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"support/${name}\"\n")
  list(APPEND support_header_sources ${source})
endforeach()
add_library(zorblax_test_support_header_check OBJECT ${support_header_sources})
target_link_libraries(zorblax_test_support_header_check PRIVATE zorblax_test_support zorblax_shell
                      zorblax_platform_script GTest::gtest zorblax_warnings)
