# One static library per folder under src/, declared with the libraries it builds on. A library
# may name only libraries declared before it, so the dependencies form no cycle, and each
# declaration also records which folders its sources may include: its own and every folder its
# dependencies reach. The include check test holds the sources to that.
#
#   zorblax_library(NAME [SOURCES file...] [DEPENDS lib...] [LINKS target...]
#                   [SYSTEM_INCLUDES prefix...] [INTERNAL_FOLDER folder] [BACKEND_OF lib...]
#                   [PART_FOLDERS folder...])
#
# SOURCES names the folder's sources when it builds more than one library (every .cpp but
# main.cpp otherwise), DEPENDS names game libraries (their folders become includable), LINKS
# third-party targets, SYSTEM_INCLUDES the angle-bracket headers only this folder may include
# (SDL for the window).
#
# INTERNAL_FOLDER names a subfolder of headers kept from the library's users: the library
# itself and the libraries that name it in BACKEND_OF may include them, and nothing that merely
# depends on it. That is how the platform's own contract (platform.h) stays the only platform
# header the game sees, while the backends share the pages, the mixer and the rest.
#
# PART_FOLDERS names subfolders whose sources belong to this library rather than to one of
# their own, and whose headers are kept as an internal folder's are: the platform's blits, which
# every backend draws with, so they link wherever the pages do.
function(zorblax_library name)
  cmake_parse_arguments(arg "" "INTERNAL_FOLDER"
                        "SOURCES;DEPENDS;LINKS;SYSTEM_INCLUDES;BACKEND_OF;PART_FOLDERS" ${ARGN})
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

  # What this folder's own sources may include: its reach, which its users inherit, and the
  # internal folders it sees, which they do not.
  set(own_reach ${reach})
  set(internal "")
  if(arg_INTERNAL_FOLDER)
    list(APPEND internal ${folder}/${arg_INTERNAL_FOLDER})
  endif()
  foreach(part ${arg_PART_FOLDERS})
    list(APPEND internal ${folder}/${part})
  endforeach()
  list(APPEND own_reach ${internal})
  foreach(platform ${arg_BACKEND_OF})
    if(NOT platform IN_LIST arg_DEPENDS)
      message(FATAL_ERROR "${name} is a backend of ${platform}, so it must depend on it")
    endif()
    get_target_property(platform_internal ${platform} ZORBLAX_INTERNAL)
    if(NOT platform_internal)
      message(FATAL_ERROR "${name} is a backend of ${platform}, which keeps no internal folder")
    endif()
    list(APPEND own_reach ${platform_internal})
  endforeach()

  if(arg_SOURCES)
    set(sources ${arg_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # A folder's main.cpp is its executable's own.
    list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  endif()
  foreach(part ${arg_PART_FOLDERS})
    file(GLOB part_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/*.cpp)
    list(APPEND sources ${part_sources})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} ${arg_LINKS} PRIVATE zorblax_warnings)
  set_target_properties(${name} PROPERTIES ZORBLAX_REACH "${reach}" ZORBLAX_INTERNAL "${internal}")

  string(REPLACE ";" " " reach_words "${own_reach}")
  string(REPLACE ";" " " system_words "${arg_SYSTEM_INCLUDES}")
  set_property(GLOBAL APPEND_STRING PROPERTY ZORBLAX_INCLUDE_RULES
               "${folder}|${reach_words}|${system_words}\n")
  # The internal folders' sources and headers include what the library's sources may; the
  # fourth field tells the check whose insides they are.
  foreach(inside ${internal})
    set_property(GLOBAL APPEND_STRING PROPERTY ZORBLAX_INCLUDE_RULES
                 "${inside}|${reach_words}||${folder}\n")
  endforeach()
endfunction()

# The rules every zorblax_library declared, one folder a line, for the include check.
function(zorblax_write_include_rules file)
  get_property(rules GLOBAL PROPERTY ZORBLAX_INCLUDE_RULES)
  file(CONFIGURE OUTPUT ${file} CONTENT "${rules}")
endfunction()
