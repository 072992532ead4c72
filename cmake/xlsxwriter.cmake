# libxlsxwriter (Debian: libxlsxwriter-dev), found through pkg-config: its
# headers, its soname (XLSXWRITER_SONAME, with XLSXWRITER_SOVERSION), which
# the program loads it by when it first writes a workbook, and its version
# (XLSXWRITER_LIBRARY_VERSION).
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED xlsxwriter)
find_library(XLSXWRITER_FILE NAMES ${XLSXWRITER_LIBRARIES} HINTS ${XLSXWRITER_LIBRARY_DIRS} REQUIRED)
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${XLSXWRITER_FILE} OUTPUT_VARIABLE XLSXWRITER_DUMP)
string(REGEX MATCH "SONAME +([^ \n]+)" XLSXWRITER_SONAME_LINE "${XLSXWRITER_DUMP}")
set(XLSXWRITER_SONAME "${CMAKE_MATCH_1}")
if(NOT XLSXWRITER_SONAME)
  message(FATAL_ERROR "no soname found in ${XLSXWRITER_FILE} (objdump: ${CMAKE_OBJDUMP})")
endif()
string(REGEX MATCH "[0-9]+$" XLSXWRITER_SOVERSION "${XLSXWRITER_SONAME}")
# The library's own version (pkg-config gives its soversion).
find_file(XLSXWRITER_HEADER xlsxwriter.h HINTS ${XLSXWRITER_INCLUDE_DIRS} REQUIRED)
file(STRINGS ${XLSXWRITER_HEADER} XLSXWRITER_VERSION_LINE REGEX "^#define LXW_VERSION ")
string(REGEX MATCH "[0-9][0-9.]*" XLSXWRITER_LIBRARY_VERSION "${XLSXWRITER_VERSION_LINE}")

# What a target that compiles src/xlsx/workbook.cpp needs.
function(use_xlsxwriter target)
  target_include_directories(${target} PUBLIC ${XLSXWRITER_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE KOLVERTA_XLSXWRITER_SONAME="${XLSXWRITER_SONAME}")
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
