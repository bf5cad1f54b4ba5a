# The browser page, in ${PROJECT_BINARY_DIR}/page (target hangets_page): the program
# (index.js + index.wasm), the assets of web/package.txt as one preloaded package
# (index.data; pictures palette-reduced where that cannot be seen, web/picture.mjs), the
# tunes fetched later, the service worker and the page's own files (web/make_page.mjs).
# Included from the top-level CMakeLists.txt with emscripten only.
set(HANGETS_PAGE_DIR ${PROJECT_BINARY_DIR}/page)
set(HANGETS_PROGRAM_DIR ${PROJECT_BINARY_DIR}/web-program)
set(HANGETS_WEB_ASSETS ${PROJECT_BINARY_DIR}/web-assets)
set(HANGETS_PICTURE_REPORT ${PROJECT_BINARY_DIR}/web-pictures)
set(HANGETS_WEB_SRC ${PROJECT_SOURCE_DIR}/web)
find_program(HANGETS_NODE NAMES node nodejs REQUIRED)
find_program(HANGETS_PNGQUANT pngquant REQUIRED)

set_target_properties(hangets PROPERTIES
  OUTPUT_NAME index SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${HANGETS_PROGRAM_DIR})

# The package: each asset of the list, pictures through the palette step, the rest copied.
file(STRINGS ${HANGETS_WEB_SRC}/package.txt HANGETS_PACKAGE_LINES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HANGETS_WEB_SRC}/package.txt)
set(HANGETS_PACKED)
set(HANGETS_LATER)
foreach(line ${HANGETS_PACKAGE_LINES})
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  elseif(line MATCHES "^later +(.+)$")
    list(APPEND HANGETS_LATER ${CMAKE_MATCH_1})
  else()
    list(APPEND HANGETS_PACKED ${line})
  endif()
endforeach()
set(HANGETS_PACKED_OUTPUTS)
set(HANGETS_PRELOAD_RSP "")
foreach(f ${HANGETS_PACKED})
  set(src ${PROJECT_SOURCE_DIR}/assets/${f})
  set(dst ${HANGETS_WEB_ASSETS}/${f})
  if(f MATCHES "\\.png$")
    add_custom_command(OUTPUT ${dst}
      COMMAND ${HANGETS_NODE} ${HANGETS_WEB_SRC}/picture.mjs ${src} ${dst} ${HANGETS_PICTURE_REPORT} ${f}
      DEPENDS ${src} ${HANGETS_WEB_SRC}/picture.mjs ${HANGETS_WEB_SRC}/png.mjs
      COMMENT "Picture for the page: ${f}")
  else()
    add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst} DEPENDS ${src})
  endif()
  list(APPEND HANGETS_PACKED_OUTPUTS ${dst})
  string(APPEND HANGETS_PRELOAD_RSP "--preload-file ${dst}@/assets/${f}\n")
endforeach()
# The levels' stored plans, for the hints (the game looks for them in plans/).
file(GLOB HANGETS_PLANS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/data/plans/*.plan)
foreach(f ${HANGETS_PLANS})
  get_filename_component(name ${f} NAME)
  string(APPEND HANGETS_PRELOAD_RSP "--preload-file ${f}@/plans/${name}\n")
endforeach()
# One file at a time: a folder would also pack whatever an older list left in it.
file(WRITE ${PROJECT_BINARY_DIR}/web-package.rsp "${HANGETS_PRELOAD_RSP}")
add_custom_target(hangets_web_assets DEPENDS ${HANGETS_PACKED_OUTPUTS})
add_dependencies(hangets hangets_web_assets)

# SDL's audio needs these JavaScript helpers kept; the page starts main() itself (at the
# start tap) and calls into the game by name. Through a response file: CMake and ninja
# would mangle the dollar signs and brackets on the command line.
file(WRITE ${PROJECT_BINARY_DIR}/web-library-funcs.rsp
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','ccall']\n")

target_link_options(hangets PRIVATE
  "@${PROJECT_BINARY_DIR}/web-library-funcs.rsp"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -lidbfs.js
  "SHELL:--pre-js ${HANGETS_WEB_SRC}/pre.js"
  "@${PROJECT_BINARY_DIR}/web-package.rsp")
set_property(TARGET hangets APPEND PROPERTY LINK_DEPENDS ${HANGETS_WEB_SRC}/pre.js ${HANGETS_PACKED_OUTPUTS} ${HANGETS_PLANS})

# The page's folder, made anew after every link (it takes a second).
set(HANGETS_LATER_ARG "")
foreach(f ${HANGETS_LATER})
  string(APPEND HANGETS_LATER_ARG "${f};")
endforeach()
set(HANGETS_ICONS_ARG "${PROJECT_SOURCE_DIR}/data/icons/32.png=icon-32.png;${PROJECT_SOURCE_DIR}/data/icons/256.png=icon-256.png;${PROJECT_SOURCE_DIR}/data/icons/512.png=icon-512.png;${PROJECT_SOURCE_DIR}/data/icons/maskable-512.png=icon-maskable-512.png")
set(HANGETS_LICENCES_ARG "${PROJECT_SOURCE_DIR}/LICENSE=LICENSE.txt")
file(GLOB HANGETS_FONT_LICENCES ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-*.txt)
foreach(f ${HANGETS_FONT_LICENCES})
  get_filename_component(name ${f} NAME)
  string(APPEND HANGETS_LICENCES_ARG ";${f}=${name}")
endforeach()
add_custom_target(hangets_page ALL
  COMMAND ${HANGETS_NODE} ${HANGETS_WEB_SRC}/make_page.mjs --out ${HANGETS_PAGE_DIR} --program ${HANGETS_PROGRAM_DIR}
    --web ${HANGETS_WEB_SRC} --assets ${PROJECT_SOURCE_DIR}/assets --later "${HANGETS_LATER_ARG}"
    --icons "${HANGETS_ICONS_ARG}" --licences "${HANGETS_LICENCES_ARG}"
  VERBATIM)
add_dependencies(hangets_page hangets)
