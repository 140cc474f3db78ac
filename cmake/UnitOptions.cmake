# Warnings and sanitizers applied to every target of the project.
# -Wformat=2 also flags a printf-style format that is not a literal (its
# arguments cannot be checked); -Wshadow catches a local or parameter
# that hides a member or an outer variable; -Wnon-virtual-dtor a polymorphic
# class whose public destructor is not virtual.
set(UNIT_WARNINGS -Wall -Wextra -Wformat=2 -Wshadow
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
add_compile_options(${UNIT_WARNINGS})
# On 32-bit ARM, GCC notes at every std::vector growth that the passing of
# some arguments changed in GCC 7.1; one compiler builds all of the board's code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  add_compile_options(-Wno-psabi)
endif()

if(UNIT_SANITIZE)
  # -O1 and line tables (after the build type's -O2 -g, so they win): the
  # sanitizers' reports keep file and line, and the test build compiles in
  # about half the CPU time, which a two-core CI machine needs.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# lld links in about half of GNU ld's time, and the test build links some
# four hundred sanitized programs (tools/setup.sh installs it; a machine
# without it, or a cross-build, keeps the toolchain's own linker).
if(NOT CMAKE_CROSSCOMPILING)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld UNIT_HAVE_LLD)
  if(UNIT_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(UNIT_TSAN)
  if(UNIT_SANITIZE OR UNIT_FUZZ)
    message(FATAL_ERROR "UNIT_TSAN cannot be combined with UNIT_SANITIZE or UNIT_FUZZ")
  endif()
  # -O1 and line tables, as for the other sanitizers: reports keep file and
  # line at half the compile time.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=thread)
endif()

if(UNIT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "UNIT_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  # Every library gets coverage instrumentation; the fuzz targets add the
  # libFuzzer main themselves.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
