# Cross-compiling with a Debian 12 cross toolchain (crossbuild-essential-<arch>)
# against the target's multiarch packages (<package>:<arch>), which install
# their libraries, pkg-config files and CMake packages under
# /usr/lib/<triplet>. Included by the per-architecture files, which set
# UNIT_CROSS_TRIPLET and UNIT_CROSS_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${UNIT_CROSS_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${UNIT_CROSS_TRIPLET})

set(CMAKE_C_COMPILER ${UNIT_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${UNIT_CROSS_TRIPLET}-g++)

# Libraries, headers and packages: the target's multiarch folders (searched
# first through CMAKE_LIBRARY_ARCHITECTURE) and the toolchain's own root;
# the build machine's libraries live in /usr/lib/<its triplet>, never searched.
# Programs run during the build are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${UNIT_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config reads the target's .pc files only.
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "pkg-config of the build machine")
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${UNIT_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})

# Qt's moc, rcc and uic: the target's Qt5 CMake packages point at
# /usr/lib/qt5/bin, where the build machine's qtbase5-dev-tools (Multi-Arch:
# foreign) puts its own executables.
foreach(tool moc rcc uic)
  if(NOT EXISTS /usr/lib/qt5/bin/${tool})
    message(FATAL_ERROR "Qt's ${tool} is missing: install the build machine's qtbase5-dev-tools")
  endif()
endforeach()
