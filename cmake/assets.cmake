# The media generator: fonts rasterised from DejaVu and pictures drawn from
# assets/generator/pictures.cpp. `cmake --build --preset default --target media`
# rewrites filesystem/zadu12/{media,modelico} and the USB logo source.
if(NOT TARVIX_FUZZ)
  find_package(Freetype REQUIRED)
  file(GLOB MEDIA_GEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/generator/*.cpp)
  add_executable(tarvix-media ${MEDIA_GEN_SOURCES})
  target_link_libraries(tarvix-media PRIVATE Freetype::Freetype)
  add_custom_target(media
    COMMAND tarvix-media ${CMAKE_SOURCE_DIR}/filesystem/zadu12
            ${CMAKE_SOURCE_DIR}/src/screen/480x272x16/usb_logo.inc
    DEPENDS tarvix-media
    COMMENT "Generating fonts and pictures"
    VERBATIM)
  if(TARGET tarvix_tests)
    add_dependencies(tarvix_tests tarvix-media)
    target_compile_definitions(tarvix_tests PRIVATE TARVIX_MEDIA_GEN="$<TARGET_FILE:tarvix-media>")
  endif()
endif()
