# The browser build: the firmware and host layer with the browser back-end,
# linked by Emscripten into build/web/ as a static site (index.html, the
# script, the .wasm and the data image).
list(FILTER FW_SOURCES EXCLUDE REGEX "/src/target/zadu12/png\\.cpp$")
# Game controllers come through SDL2 on the desktop; the browser build has a
# file of its own for them (no device).
list(FILTER FW_SOURCES EXCLUDE REGEX "/src/target/common/emu/joystick\\.cpp$")
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/target/zadu12/browser/wasm/*.cpp)
add_executable(tarvix ${FW_SOURCES} ${WEB_SOURCES})
target_include_directories(tarvix PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(tarvix PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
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
foreach(f index.html app.js style.css datalog.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/${f} ${CMAKE_BINARY_DIR}/${f} COPYONLY)
endforeach()
