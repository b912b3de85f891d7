# What keeps a cold build cheap (tools/build-cost.sh measures it):
# precompiled headers shared by tier, unity batches for the library layers
# and for the test programs (tests/CMakeLists.txt), optimisation where a
# benchmark shows it pays, and a fast linker.

option(PELVARO_PCH "Precompiled headers for the Qt, JSON and standard headers" ON)
option(PELVARO_UNITY "Compile the library layers in unity batches" ON)
set(PELVARO_UNITY_BATCH 12 CACHE STRING "Sources per unity batch of a library layer")

# A release build is -O3 only where the search and move generation run; the
# screens, the development server and the benchmarks' own code are -O2 and the
# tests' own code -O0 (what they exercise is compiled with its layer's level).
# (-O1 would save about a fifth of their compile time, but GCC 12 then reports
# false "may be used uninitialized" warnings in std::optional<QString> code.)
set(PELVARO_SCREENS_OPT -O2 CACHE STRING "Optimisation of the screens' code in a release build")
add_library(pelvaro_opt_screens INTERFACE)
target_compile_options(pelvaro_opt_screens INTERFACE $<$<CONFIG:Release>:${PELVARO_SCREENS_OPT}>)
add_library(pelvaro_opt_tests INTERFACE)
target_compile_options(pelvaro_opt_tests INTERFACE $<$<CONFIG:Release>:-O0>)

# The media libraries compile with -pthread; every target does, so that one
# precompiled header serves targets with and without them (_REENTRANT).
add_compile_options(-pthread)

# mold links the two hundred test programs in a fraction of ld's time.
find_program(PELVARO_MOLD mold)
# (It links ELF only: the Windows build keeps the toolchain's linker.)
if(PELVARO_MOLD AND NOT WIN32)
  # Code in its own pages, as GNU ld lays it out: without it, mold 1.10 can
  # start the read-only-after-relocation range in the unmapped page after the
  # code (a small .tbss there), and the loader refuses the program.
  add_link_options(-fuse-ld=mold -Wl,-z,separate-code)
endif()

# The headers nearly every unit reads. One header list per tier, compiled once
# by an owner target and reused: GCC takes a .gch only where every macro it was
# made with is defined the same way and -O0 matches -O0 (-O1..-O3 mix), so an
# owner defines the least its users share (see pelvaro_pch_owner).
set(PELVARO_PCH_CORE
  <QByteArray> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFuture> <QHash> <QList>
  <QMap> <QObject> <QPointer> <QPromise> <QRegularExpression> <QSet> <QString>
  <QStringList> <QTimer> <QUrl> <QVariant>
  <algorithm> <array> <cmath> <functional> <map> <memory> <optional> <string>
  <utility> <vector>
  <nlohmann/json.hpp>)
if(WIN32)
  list(PREPEND PELVARO_PCH_CORE ${CMAKE_CURRENT_LIST_DIR}/windows_complete_msg.h)
endif()
set(PELVARO_PCH_GUI ${PELVARO_PCH_CORE}
  <QAbstractButton> <QApplication> <QColor> <QEasingCurve> <QEvent> <QFont>
  <QFontMetricsF> <QGridLayout> <QHBoxLayout> <QImage> <QLabel> <QLineEdit>
  <QMouseEvent> <QPainter> <QPainterPath> <QPixmap> <QPlainTextEdit> <QPushButton>
  <QResizeEvent> <QScrollArea> <QScrollBar> <QSlider> <QStackedWidget>
  <QToolButton> <QVBoxLayout> <QVariantAnimation> <QWidget>)
set(PELVARO_PCH_TEST ${PELVARO_PCH_GUI} <QtTest> <QSignalSpy> <QTemporaryDir>)
# The Qt modules every test and benchmark links, so that each defines the
# macros their shared header was made with.
set(PELVARO_TEST_QT Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Test)

# pelvaro_pch_owner(<name> HEADERS <list> LIBS <targets>): an object library
# that only makes the precompiled header. Its users need every macro its LIBS
# define (a superset is fine) and the same choice of -O0 or not.
function(pelvaro_pch_owner name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  if(NOT PELVARO_PCH)
    return()
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_owner.cpp)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# pelvaro_use_pch(<target> <owner>)
function(pelvaro_use_pch target owner)
  if(NOT PELVARO_PCH)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
  # A header GCC refuses is parsed again, silently: make that a build error.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endif()
  # The target's own moc file is empty (every source includes its moc output):
  # reading the header for it would cost more than compiling it.
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(bin ${target} BINARY_DIR)
    set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# pelvaro_unity(<target> <sources>): batches of PELVARO_UNITY_BATCH sources
# whose file-local names do not clash (tools/unity_groups.py); the rest compile
# alone, as CMake keeps sources with compile definitions of their own.
# A source that reads a container entry a higher layer defines (declared in
# services, defined by account) compiles alone too: in a batch, that reference
# would reach the programs that link its layer without the higher one.
set(PELVARO_UNITY_UPWARD_ENTRIES accountAccessProvider profileSyncProvider)
find_package(Python3 COMPONENTS Interpreter)
function(pelvaro_unity target sources)
  if(NOT PELVARO_UNITY OR NOT Python3_Interpreter_FOUND)
    return()
  endif()
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/unity_groups.py
            --size ${PELVARO_UNITY_BATCH} --alone-if-uses ${PELVARO_UNITY_UPWARD_ENTRIES} -- ${sources}
    OUTPUT_VARIABLE rows RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tools/unity_groups.py failed for ${target}")
  endif()
  string(REPLACE "\n" ";" rows "${rows}")
  foreach(row ${rows})
    if(row MATCHES "^(.*)\\|([0-9]+)$")
      set_source_files_properties(${CMAKE_MATCH_1} TARGET_DIRECTORY ${target}
        PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_2})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# ccache caches units that read a precompiled header only when it may hash
# the header's preprocessed form instead of its timestamps.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND PELVARO_PCH)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang otherwise stamps the header's time into it, and every unit
    # that reads it misses.
    add_compile_options(-Xclang -fno-pch-timestamp)
  endif()
endif()
