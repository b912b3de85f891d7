# Turns the opening book data file (assets/data/opening_book.tsv, format in
# docs/opening_book.md) into the constant table of book/opening_book_data.h.
#   cmake -DINPUT=<tsv> -DOUTPUT=<cpp> -P embed_opening_book.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${INPUT}" lines)
set(body "")
set(previous -1)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t([0-9a-f]+:[0-9]+( [0-9a-f]+:[0-9]+)*)$")
    message(FATAL_ERROR "${INPUT}: not a book line: \"${line}\"")
  endif()
  set(key "${CMAKE_MATCH_1}")
  # The probe's binary search needs ascending keys.
  if(NOT key GREATER previous)
    message(FATAL_ERROR "${INPUT}: key ${key} does not follow ${previous}")
  endif()
  set(previous "${key}")
  string(REGEX REPLACE "([0-9a-f]+):([0-9]+) ?" "    ${key}u, 0x\\1u, \\2u,\n" entry "${CMAKE_MATCH_2}")
  string(APPEND body "${entry}")
endforeach()
string(REGEX MATCHALL "\n" rows "${body}")
list(LENGTH rows entries)
math(EXPR size "${entries} * 3")

set(text "// Generated at build time from ${INPUT}. Do not edit.
#include \"book/opening_book_data.h\"

namespace pelvaro {

const std::uint32_t openingBookData[] = {
${body}};

const std::size_t openingBookDataSize = ${size};

}  // namespace pelvaro
")
file(WRITE "${OUTPUT}" "${text}")
