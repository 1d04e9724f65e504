# One static library per folder under src/, declared with the libraries it builds on. A library
# may name only libraries declared before it, so the dependencies form no cycle, and each
# declaration also records which folders its sources may include: its own and every folder its
# dependencies reach. The include check test holds the sources to that.
#
#   zorblax_library(NAME [SOURCES file...] [DEPENDS lib...] [LINKS target...]
#                   [SYSTEM_INCLUDES prefix...])
#
# SOURCES names the folder's sources when it builds more than one library (every .cpp but
# main.cpp otherwise), DEPENDS names game libraries (their folders become includable), LINKS third-party targets,
# SYSTEM_INCLUDES the angle-bracket headers only this folder may include (SDL for the window).
function(zorblax_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPENDS;LINKS;SYSTEM_INCLUDES" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(reach ${folder})
  foreach(dependency ${arg_DEPENDS})
    if(NOT TARGET ${dependency})
      message(FATAL_ERROR "${name} depends on ${dependency}, which is not declared before it: "
                          "libraries are declared from the bottom up")
    endif()
    get_target_property(dependency_reach ${dependency} ZORBLAX_REACH)
    list(APPEND reach ${dependency_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)

  if(arg_SOURCES)
    set(sources ${arg_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # A folder's main.cpp is its executable's own.
    list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} ${arg_LINKS} PRIVATE zorblax_warnings)
  set_target_properties(${name} PROPERTIES ZORBLAX_REACH "${reach}")

  string(REPLACE ";" " " reach_words "${reach}")
  string(REPLACE ";" " " system_words "${arg_SYSTEM_INCLUDES}")
  set_property(GLOBAL APPEND_STRING PROPERTY ZORBLAX_INCLUDE_RULES
               "${folder}|${reach_words}|${system_words}\n")
endfunction()

# The rules every zorblax_library declared, one folder a line, for the include check.
function(zorblax_write_include_rules file)
  get_property(rules GLOBAL PROPERTY ZORBLAX_INCLUDE_RULES)
  file(CONFIGURE OUTPUT ${file} CONTENT "${rules}")
endfunction()
