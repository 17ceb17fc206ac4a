# qvx_collect_sources(<out-var> DIRS <dir>... [EXCLUDE <file>...])
# Collects the C++ sources and forms that lie directly in each directory (not
# below it), so every subsystem library names the folders it owns and a new
# class pair needs no edit here.
function(qvx_collect_sources out)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(files)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp
      ${CMAKE_SOURCE_DIR}/src/${dir}/*.h
      ${CMAKE_SOURCE_DIR}/src/${dir}/*.ui)
    list(APPEND files ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "/${ex}$")
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# qvx_warnings(<target>): the warning level every target of ours builds with.
function(qvx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
