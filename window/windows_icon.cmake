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
