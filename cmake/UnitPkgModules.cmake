# unit_pkg_modules(<prefix> <pkg_check_modules arguments...>)
#
# pkg_check_modules, asking pkg-config again at every configure. Its first
# run moves an "-isystem" directory of a module's flags (libzmq's and
# libczmq's /usr/include/mit-krb5) into the include list, but caches the
# flags as pkg-config gave them; a later configure builds the imported
# target from the cache, the directory lands among the compile options, and
# every object that uses the module gets a new command line and is built
# again. Asked afresh, every configure makes the same target.
macro(unit_pkg_modules prefix)
  unset(__pkg_config_checked_${prefix} CACHE)
  pkg_check_modules(${prefix} ${ARGN})
endmacro()

# Every pkg-config module of the programs. The tests' libebur128 is the
# dependencies' own (UnitDependencies.cmake).
macro(unit_find_pkg_modules)
  find_package(PkgConfig REQUIRED)
  unit_pkg_modules(ZMQ REQUIRED IMPORTED_TARGET libzmq)
  unit_pkg_modules(CZMQ REQUIRED IMPORTED_TARGET libczmq)
  unit_pkg_modules(GSTSIM REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-base-1.0 gstreamer-audio-1.0)
  unit_pkg_modules(GSTRTC REQUIRED IMPORTED_TARGET
    gstreamer-1.0 gstreamer-base-1.0 gstreamer-app-1.0 gstreamer-audio-1.0
    gstreamer-webrtc-1.0 gstreamer-sdp-1.0)
  # libsoup 3: Debian 12's libnice (under webrtcbin) links it through
  # gupnp-igd, and one process cannot load libsoup 2.4 beside it.
  unit_pkg_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
  unit_pkg_modules(JSONGLIB REQUIRED IMPORTED_TARGET json-glib-1.0)
endmacro()

# The imported targets unit_find_pkg_modules makes.
set(UNIT_PKG_TARGETS ZMQ CZMQ GSTSIM GSTRTC SOUP JSONGLIB)
