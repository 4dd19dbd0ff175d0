# The browser build: the firmware and host layer with the browser back-end,
# linked by Emscripten into build/web/site/ as a static site (index.html, the
# script, the .wasm, the data image, the page's files, the web manifest and
# the service worker). The folder holds nothing else, so it can be served as
# it is: CMake's own files (with this machine's paths) stay one level up.
list(FILTER FW_SOURCES EXCLUDE REGEX "/src/target/zadu12/png\\.cpp$")
# Game controllers come through SDL2 on the desktop; the browser build has a
# file of its own for them (no device).
list(FILTER FW_SOURCES EXCLUDE REGEX "/src/target/common/emu/joystick\\.cpp$")
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/target/zadu12/browser/wasm/*.cpp)
add_executable(tarvix ${FW_SOURCES} ${WEB_SOURCES})
target_include_directories(tarvix PRIVATE ${CMAKE_SOURCE_DIR}/src)
set(WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set_target_properties(tarvix PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE_DIR})
# The firmware has its own strlcpy; the C library declares it only for
# GNU or BSD programs, which this build does not ask for.
target_compile_options(tarvix PRIVATE -Os -U_GNU_SOURCE -D_XOPEN_SOURCE=500)
# The firmware never returns to the browser: it is suspended at each frame
# (asyncify) instead. Its stack of suspended calls needs room.
target_link_options(tarvix PRIVATE
  -Os
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1
  -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web
  -sINVOKE_RUN=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','addRunDependency','removeRunDependency']"
  -lidbfs.js
  --preload-file ${CMAKE_SOURCE_DIR}/filesystem/zadu12@/shipped)
set_property(TARGET tarvix APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/filesystem/zadu12/tx.ini)
# The page's own files, copied as they are. The service worker keeps these
# and what Emscripten writes for offline use: a file added here is kept too.
set(WEB_PAGE_FILES index.html app.js style.css datalog.js manifest.webmanifest icon.svg)
foreach(f ${WEB_PAGE_FILES})
  configure_file(${CMAKE_SOURCE_DIR}/web/${f} ${WEB_SITE_DIR}/${f} COPYONLY)
endforeach()
set(WEB_SITE_FILES_JS "\"./\"")
foreach(f ${WEB_PAGE_FILES} tarvix.js tarvix.wasm tarvix.data)
  string(APPEND WEB_SITE_FILES_JS ", \"${f}\"")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/web/sw.js ${WEB_SITE_DIR}/sw.js @ONLY)
