# The site to publish, in site/ of the browser build: the page with its own script inside, the
# game's script, program and data, the icons drawn from the ship's art (as the desktop's are),
# the manifest and the service worker; nothing else. Included where the game's target is made.
find_program(ZORBLAX_PYTHON NAMES python3 REQUIRED)
find_program(ZORBLAX_NODE NAMES node nodejs REQUIRED)
set(zorblax_web_source ${PROJECT_SOURCE_DIR}/src/platform/web)
set(zorblax_site_dir ${CMAKE_BINARY_DIR}/site)

# The favicon at twice the ship's 16 pixels, the installed icons at 12 and 32 times.
set(zorblax_site_icons "")
set(zorblax_site_icon_args "")
foreach(size 32 192 512)
  set(icon ${CMAKE_BINARY_DIR}/site-icons/icon-${size}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/site-icons
    COMMAND ${ZORBLAX_NODE} $<TARGET_FILE:zorblax-assets> icon
            ${PROJECT_SOURCE_DIR}/content/art/ship.txt ${size} ${icon}
    DEPENDS zorblax-assets ${PROJECT_SOURCE_DIR}/content/art/ship.txt
    COMMENT "Drawing the ${size} pixel web icon"
    VERBATIM)
  list(APPEND zorblax_site_icons ${icon})
  list(APPEND zorblax_site_icon_args --icon ${size}=${icon})
endforeach()

set(zorblax_site_stamp ${CMAKE_BINARY_DIR}/site-build.stamp)
add_custom_command(
  OUTPUT ${zorblax_site_stamp}
  COMMAND ${ZORBLAX_PYTHON} ${PROJECT_SOURCE_DIR}/tools/web/make_site.py
          --build ${CMAKE_BINARY_DIR} --source ${zorblax_web_source} ${zorblax_site_icon_args}
          --out ${zorblax_site_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${zorblax_site_stamp}
  DEPENDS zorblax ${zorblax_site_icons} ${PROJECT_SOURCE_DIR}/tools/web/make_site.py
          ${zorblax_web_source}/index.html ${zorblax_web_source}/site.js
          ${zorblax_web_source}/sw.js
  COMMENT "Assembling the site in site/"
  VERBATIM)
add_custom_target(zorblax-site ALL DEPENDS ${zorblax_site_stamp})
