# The texts: translations/*.ts compiled by lrelease (id-based) and embedded in
# pelvaro_core as byte tables (core/text_translator.cpp loads them).
set(PELVARO_TS_FILES
  ${PROJECT_SOURCE_DIR}/translations/pelvaro_vi.ts
  ${PROJECT_SOURCE_DIR}/translations/pelvaro_en.ts)
set(PELVARO_QM_DIR ${CMAKE_BINARY_DIR}/translations)
find_package(Qt6 QUIET COMPONENTS LinguistTools)
if(TARGET Qt6::lrelease)
  set_source_files_properties(${PELVARO_TS_FILES} PROPERTIES OUTPUT_LOCATION ${PELVARO_QM_DIR})
  qt_add_lrelease(pelvaro_core_objects TS_FILES ${PELVARO_TS_FILES}
    OPTIONS -idbased -silent QM_FILES_OUTPUT_VARIABLE PELVARO_QM_FILES)
  # `cmake --build build --target update_translations` adds new ids to both files.
  if(TARGET Qt6::lupdate)
    qt_add_lupdate(pelvaro_core_objects TS_FILES ${PELVARO_TS_FILES}
      SOURCES ${PELVARO_TEXT_SOURCES}
      OPTIONS -no-obsolete -locations none -silent)
  endif()
else()
  # A cross build whose kit has no Linguist tools uses the host's lrelease.
  find_program(PELVARO_LRELEASE NAMES lrelease-qt6 lrelease HINTS /usr/lib/qt6/bin REQUIRED)
  set(PELVARO_QM_FILES "")
  foreach(ts ${PELVARO_TS_FILES})
    get_filename_component(stem ${ts} NAME_WE)
    set(qm ${PELVARO_QM_DIR}/${stem}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PELVARO_QM_DIR}
      COMMAND ${PELVARO_LRELEASE} -idbased -silent ${ts} -qm ${qm}
      DEPENDS ${ts} VERBATIM)
    list(APPEND PELVARO_QM_FILES ${qm})
  endforeach()
endif()
set(PELVARO_TEXTS_CPP ${PELVARO_GENERATED_DIR}/core/translations_data.cpp)
set(PELVARO_TEXTS_H ${PELVARO_GENERATED_DIR}/core/translations_data.h)
add_custom_command(OUTPUT ${PELVARO_TEXTS_CPP} ${PELVARO_TEXTS_H}
  COMMAND ${CMAKE_COMMAND} -DVI=${PELVARO_QM_DIR}/pelvaro_vi.qm -DEN=${PELVARO_QM_DIR}/pelvaro_en.qm
    -DOUTPUT_CPP=${PELVARO_TEXTS_CPP} -DOUTPUT_H=${PELVARO_TEXTS_H} -P ${CMAKE_CURRENT_LIST_DIR}/embed_translations.cmake
  DEPENDS ${PELVARO_QM_FILES} ${CMAKE_CURRENT_LIST_DIR}/embed_translations.cmake
  COMMENT "Embedding the compiled texts"
  VERBATIM)
target_sources(pelvaro_core_objects PRIVATE ${PELVARO_TEXTS_CPP})
set_source_files_properties(${PELVARO_TEXTS_CPP} PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
# The header is generated: units that include it wait for it.
add_custom_target(pelvaro_texts_header DEPENDS ${PELVARO_TEXTS_H})
add_dependencies(pelvaro_core_objects pelvaro_texts_header)
