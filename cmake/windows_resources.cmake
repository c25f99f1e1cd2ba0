# velkaro_windows_resources(TARGET DESCRIPTION [ICON FILE]): gives a Windows
# program its version resource, from the project's version, and an icon
# (the first icon of an executable is the one Explorer and the Start menu
# show).
function(velkaro_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" ICON "")
  set(program ${target})
  set(icon_line "")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  if(arg_ICON)
    set(icon_line "IDI_ICON1 ICON \"${arg_ICON}\"")
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${arg_ICON})
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_resources.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
