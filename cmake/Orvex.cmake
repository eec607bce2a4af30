# Shared build rules for the project's own targets.

if(ORVEX_SANITIZE)
  add_compile_options(-fsanitize=${ORVEX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ORVEX_SANITIZE})
endif()

# A fuzzing tree (clang, make fuzz): every target's code is instrumented for
# libFuzzer's coverage; the fuzz_* programs (tests/fuzz) are built by `fuzzers`.
if(ORVEX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(fuzzers)
endif()

# Warnings as errors for our code only; outside headers come in as SYSTEM.
function(orvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
  if(ORVEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Precompiled headers. The outside headers nearly every file includes (the
# standard library, Qt, GoogleTest) take 2 to 4 s to read in every file. With
# ORVEX_PCH they are compiled once per tree and kind of target and reused: a
# compiled copy only fits files built with the same code flags and macros, so
# there is one holder per kind (Qt libraries, test programs, test programs
# with Qt), each linking just what defines those flags. A file that does not
# fit fails the build (-Winvalid-pch under -Werror) rather than silently
# reading the headers again. The unoptimised sanitizer trees of make test use
# them; in an optimised build GCC 12 then reports its false array-bounds
# warnings on inlined standard-library code as the project's own.
option(ORVEX_PCH "Reuse precompiled outside headers" OFF)
set(ORVEX_PCH_STD <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstring> <filesystem>
  <fstream> <functional> <memory> <mutex> <optional> <string> <thread> <vector>)
set(ORVEX_PCH_QT <QApplication> <QImage> <QMouseEvent> <QPainter> <QString> <QWidget>)
set(ORVEX_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# orvex_pch_holder(name kind LIBS ... HEADERS ...): with ORVEX_PCH, the target
# whose compiled headers the targets of one kind reuse; an executable for test
# programs so its code flags are theirs (-fPIE), a static library otherwise.
function(orvex_pch_holder name kind)
  if(NOT ORVEX_PCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(kind STREQUAL "EXECUTABLE")
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${name} EXCLUDE_FROM_ALL ${source})
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "")
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${source})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  orvex_warnings(${name})  # -Wpedantic changes the predefined macros
  target_precompile_headers(${name} PRIVATE ${A_HEADERS})
endfunction()

# orvex_reuse_pch(target holder): `target`'s C++ files reuse `holder`'s
# compiled headers (its C files, such as Rectilib's header check, take none).
function(orvex_reuse_pch target holder)
  if(ORVEX_PCH)
    target_precompile_headers(${target} REUSE_FROM ${holder})
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    if(sources)
      set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()

# orvex_links_qt(out libs...): whether any of `libs` is Qt or one of the
# project's libraries that links Qt, however deep.
function(orvex_links_qt out)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^Qt6::")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${lib} AND NOT lib MATCHES "::")
      get_target_property(more ${lib} LINK_LIBRARIES)
      if(more)
        orvex_links_qt(found ${more})
        if(found)
          set(${out} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# orvex_library(name SOURCES ... LIBS ...): a static library of one folder.
function(orvex_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  orvex_warnings(${name})
  orvex_links_qt(qt ${A_LIBS})
  if(qt)
    orvex_reuse_pch(${name} orvex_pch_qt)
  endif()
endfunction()

# orvex_test(name [QT] SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [COST s]
# [PLATFORM p]): one GoogleTest program, its cases run by CTest. QT: main()
# makes a QApplication first (widget tests). Widget tests run on the offscreen
# platform (PLATFORM: with these options, such as its screens); every test
# finds the build's program folder. COST, about the seconds of the program's
# slowest case, makes CTest start its cases before the quick ones so that both
# cores stay busy to the end (a clean tree has no measured costs yet).
function(orvex_test name)
  cmake_parse_arguments(A "QT" "TIMEOUT;PLATFORM;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(NOT A_COST)
    set(A_COST 0)
  endif()
  if(NOT A_PLATFORM)
    set(A_PLATFORM offscreen)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(A_QT)
    target_link_libraries(${name} PRIVATE ${A_LIBS} orvex_qtest_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    ORVEX_PROGRAM_DIR="${ORVEX_DIR}"
    ORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  orvex_warnings(${name})
  orvex_links_qt(qt ${A_LIBS})
  if(A_QT OR qt)
    orvex_reuse_pch(${name} orvex_pch_qt_test)
  else()
    orvex_reuse_pch(${name} orvex_pch_test)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVEX_TESTS ${name})
  if("threads" IN_LIST A_LABELS)
    set_property(GLOBAL APPEND PROPERTY ORVEX_THREAD_TESTS ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # LABELS last: an empty list there leaves no value to shift the others.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${A_PLATFORM}" TIMEOUT ${A_TIMEOUT} COST ${A_COST}
      LABELS "${A_LABELS}")
endfunction()

# orvex_shared_libraries(out dir): the shared libraries made in `dir` and its
# subfolders; the program links them or loads them from its folder.
function(orvex_shared_libraries out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(subdir IN LISTS subdirs)
    orvex_shared_libraries(more ${subdir})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
