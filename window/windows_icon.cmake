# The program's icon on Windows, drawn from velkaro.svg at build time: Qt's
# SVG icon engine is not to be had there. The PNGs go into Qt's resources as
# :/velkaro-SIZE.png for the title bar and the boxes, and into velkaro.ico
# (${velkaro_ico}), which the executable carries for Explorer.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

set(icon_pngs)
foreach(size 16 32 48 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/velkaro-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
      ${CMAKE_CURRENT_SOURCE_DIR}/velkaro.svg
    DEPENDS velkaro.svg VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()

set(velkaro_ico ${CMAKE_CURRENT_BINARY_DIR}/velkaro.ico)
# The largest image stays PNG inside the .ico (--raw), as Windows keeps them.
list(GET icon_pngs -1 icon_png_256)
list(REMOVE_AT icon_pngs -1)
add_custom_command(OUTPUT ${velkaro_ico}
  COMMAND ${ICOTOOL} --create --output ${velkaro_ico} ${icon_pngs} --raw=${icon_png_256}
  DEPENDS ${icon_pngs} ${icon_png_256} VERBATIM)
list(APPEND icon_pngs ${icon_png_256})

qt_add_resources(velkaro_window_parts icon PREFIX / BASE ${CMAKE_CURRENT_BINARY_DIR}
  FILES ${icon_pngs})

# The installer's pages show the icon too: on the white of its header and of
# its first and last pages' side, in the sizes and the plain BMP that NSIS
# takes (data/windows_package.cmake).
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
set(velkaro_installer_header ${CMAKE_CURRENT_BINARY_DIR}/installer-header.bmp)
set(velkaro_installer_side ${CMAKE_CURRENT_BINARY_DIR}/installer-side.bmp)
add_custom_command(OUTPUT ${velkaro_installer_header} ${velkaro_installer_side}
  COMMAND ${IMAGEMAGICK_CONVERT} -size 150x57 xc:white ${CMAKE_CURRENT_BINARY_DIR}/velkaro-48.png
    -gravity east -geometry +8+0 -composite BMP3:${velkaro_installer_header}
  COMMAND ${IMAGEMAGICK_CONVERT} -size 164x314 xc:white
    ( ${icon_png_256} -resize 128x128 ) -gravity north -geometry +0+48 -composite
    BMP3:${velkaro_installer_side}
  DEPENDS ${icon_pngs} VERBATIM)
add_custom_target(velkaro_installer_images ALL
  DEPENDS ${velkaro_installer_header} ${velkaro_installer_side})
