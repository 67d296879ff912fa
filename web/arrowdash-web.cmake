# Link settings of the browser version (included by the top CMakeLists.txt when building with emscripten).
# The output is build/web/arrowdash.{js,wasm,data}, plus the page web/shell.html as build/web/index.html.

# The content at /assets (the page passes --assets /assets), and the two fonts of settings.json at the
# paths it names.
file(READ "${ARROWDASH_ASSETS_DIR}/settings.json" web_settings)
string(JSON web_font GET "${web_settings}" font)
string(JSON web_font_bold GET "${web_settings}" fontBold)
# (SHELL: keeps the repeated option, which CMake would otherwise fold into one.)
set(web_preload
    "SHELL:--preload-file ${ARROWDASH_ASSETS_DIR}@/assets"
    "SHELL:--preload-file ${web_font}@${web_font}"
    "SHELL:--preload-file ${web_font_bold}@${web_font_bold}")

target_link_options(arrowdash PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  # the data folder lives in IndexedDB (mounted by the page before main runs)
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=_main,_arrowdash_inspect,_arrowdash_save"
  "-sEXPORTED_RUNTIME_METHODS=ccall,FS,IDBFS,addRunDependency,removeRunDependency"
  ${web_preload})
# Relink when the preloaded content changes.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET arrowdash APPEND PROPERTY LINK_DEPENDS ${web_assets})

# The page: copied beside the game's script on every build.
add_custom_command(TARGET arrowdash POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/shell.html" "$<TARGET_FILE_DIR:arrowdash>/index.html")
