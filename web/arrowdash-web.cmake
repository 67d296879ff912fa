# Link settings of the browser version (included by the top CMakeLists.txt when building with emscripten).
# The output is build/web/arrowdash.{js,wasm,data}; web/site.js makes the deployable site of them and the
# page web/shell.html (build/web/site).

# The content at /assets (the page passes --assets /assets), and the two fonts of settings.json at the
# paths it names: laid out for the browser by web/stage-content.sh (Ogg sounds, trimmed fonts, no icons).
file(READ "${ARROWDASH_ASSETS_DIR}/settings.json" web_settings)
string(JSON web_font GET "${web_settings}" font)
string(JSON web_font_bold GET "${web_settings}" fontBold)
get_filename_component(web_font_name "${web_font}" NAME)
get_filename_component(web_font_bold_name "${web_font_bold}" NAME)
set(web_content "${CMAKE_BINARY_DIR}/content")
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${ARROWDASH_ASSETS_DIR}/*")
file(GLOB_RECURSE web_texts CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.hpp")
add_custom_command(OUTPUT "${web_content}/.staged"
  COMMAND "${CMAKE_SOURCE_DIR}/web/stage-content.sh" "${web_content}" "${ARROWDASH_ASSETS_DIR}" "${web_font}"
          "${web_font_bold}"
  COMMAND ${CMAKE_COMMAND} -E touch "${web_content}/.staged"
  DEPENDS "${CMAKE_SOURCE_DIR}/web/stage-content.sh" ${web_assets} ${web_texts}
  COMMENT "Laying out the browser version's content"
  VERBATIM)
add_custom_target(arrowdash_web_content DEPENDS "${web_content}/.staged")
add_dependencies(arrowdash arrowdash_web_content)

# (SHELL: keeps the repeated option, which CMake would otherwise fold into one.)
set(web_preload
    "SHELL:--preload-file ${web_content}/assets@/assets"
    "SHELL:--preload-file ${web_content}/fonts/${web_font_name}@${web_font}"
    "SHELL:--preload-file ${web_content}/fonts/${web_font_bold_name}@${web_font_bold}")

target_link_options(arrowdash PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  # the data folder lives in IndexedDB (mounted by the page before main runs)
  -lidbfs.js
  # the board client's requests (the page's fetch)
  -sFETCH=1
  "-sEXPORTED_FUNCTIONS=_main,_arrowdash_inspect,_arrowdash_save,_arrowdash_back,_arrowdash_back_stays,_arrowdash_stop"
  "-sEXPORTED_RUNTIME_METHODS=ccall,FS,IDBFS,ENV,addRunDependency,removeRunDependency"
  ${web_preload})
# Relink when the content changes.
set_property(TARGET arrowdash APPEND PROPERTY LINK_DEPENDS "${web_content}/.staged")
