# The opening book table is generated from its data file into the build tree
# and compiled into pelvaro_rules (format: docs/opening_book.md).
set(PELVARO_BOOK_DATA ${PELVARO_ASSETS_DIR}/data/opening_book.tsv)
set(PELVARO_BOOK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_opening_book.cmake)
set(PELVARO_BOOK_CPP ${CMAKE_CURRENT_BINARY_DIR}/generated/book/opening_book_data.cpp)
add_custom_command(OUTPUT ${PELVARO_BOOK_CPP}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PELVARO_BOOK_DATA} -DOUTPUT=${PELVARO_BOOK_CPP} -P ${PELVARO_BOOK_SCRIPT}
  DEPENDS ${PELVARO_BOOK_DATA} ${PELVARO_BOOK_SCRIPT}
  COMMENT "Generating the opening book table from assets/data/opening_book.tsv"
  VERBATIM)
target_sources(pelvaro_rules_objects PRIVATE ${PELVARO_BOOK_CPP})
# A large constant table: compiled on its own, without the shared headers.
set_source_files_properties(${PELVARO_BOOK_CPP} PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
