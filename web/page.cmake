# The browser page: index.html from web/shell.html, the program (index.js + index.wasm),
# the assets as one preloaded package (index.data) and the page's own files, all in
# ${PROJECT_BINARY_DIR}/page. Included from the top-level CMakeLists.txt with emscripten only.
set(HANGETS_PAGE_DIR ${PROJECT_BINARY_DIR}/page)
set(HANGETS_WEB_SRC ${PROJECT_SOURCE_DIR}/web)
set(HANGETS_PAGE_FILES style.css page.js manifest.webmanifest)
set(HANGETS_PAGE_ICON_SIZES 32 256 512)  # from data/icons: the tab, the home screen, the splash

set_target_properties(hangets PROPERTIES
  OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${HANGETS_PAGE_DIR})

# SDL's audio needs these JavaScript helpers kept. Through a response file: CMake and
# ninja would mangle the dollar signs on the command line.
file(WRITE ${PROJECT_BINARY_DIR}/web-library-funcs.rsp
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n")

target_link_options(hangets PRIVATE
  "@${PROJECT_BINARY_DIR}/web-library-funcs.rsp"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sMINIFY_HTML=0
  -lidbfs.js
  "SHELL:--pre-js ${HANGETS_WEB_SRC}/pre.js"
  "SHELL:--shell-file ${HANGETS_WEB_SRC}/shell.html"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets")

file(GLOB_RECURSE HANGETS_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET hangets APPEND PROPERTY LINK_DEPENDS
  ${HANGETS_WEB_SRC}/pre.js ${HANGETS_WEB_SRC}/shell.html ${HANGETS_ASSET_FILES})

set(HANGETS_PAGE_OUTPUTS)
foreach(f ${HANGETS_PAGE_FILES})
  add_custom_command(OUTPUT ${HANGETS_PAGE_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${HANGETS_WEB_SRC}/${f} ${HANGETS_PAGE_DIR}/${f}
    DEPENDS ${HANGETS_WEB_SRC}/${f})
  list(APPEND HANGETS_PAGE_OUTPUTS ${HANGETS_PAGE_DIR}/${f})
endforeach()
foreach(size ${HANGETS_PAGE_ICON_SIZES})
  add_custom_command(OUTPUT ${HANGETS_PAGE_DIR}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/icons/${size}.png ${HANGETS_PAGE_DIR}/icon-${size}.png
    DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/${size}.png)
  list(APPEND HANGETS_PAGE_OUTPUTS ${HANGETS_PAGE_DIR}/icon-${size}.png)
endforeach()
add_custom_target(hangets_page_files ALL DEPENDS ${HANGETS_PAGE_OUTPUTS})
add_dependencies(hangets hangets_page_files)
