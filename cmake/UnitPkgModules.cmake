# unit_pkg_modules(<prefix> <pkg_check_modules arguments...>)
#
# pkg_check_modules, with an imported target that is the same at every
# configure. FindPkgConfig (CMake 3.25) moves an "-isystem" directory of a
# module's flags (libzmq's and libczmq's /usr/include/mit-krb5) into the
# include folders only when it runs pkg-config, at the first configure; a
# later configure makes the target from the cached flags, the directory
# lands among the compile options, and every object that uses the module
# gets another command line and is built again. The same move, after every
# configure, gives the target the first configure made.
macro(unit_pkg_modules prefix)
  pkg_check_modules(${prefix} ${ARGN})
  if(TARGET PkgConfig::${prefix})
    unit_pkg_isystem_to_includes(PkgConfig::${prefix})
  endif()
endmacro()

# Moves each "-isystem <dir>" (or "-isystem<dir>") of the target's compile
# options to the end of its include folders, in order, as FindPkgConfig
# does.
function(unit_pkg_isystem_to_includes target)
  get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
  if(NOT options MATCHES "-isystem")
    return()
  endif()
  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT includes)
    set(includes "")
  endif()
  set(kept "")
  set(next_is_folder FALSE)
  foreach(option IN LISTS options)
    if(next_is_folder)
      list(APPEND includes "${option}")
      set(next_is_folder FALSE)
    elseif(option STREQUAL "-isystem")
      set(next_is_folder TRUE)
    elseif(option MATCHES "^-isystem(.+)$")
      list(APPEND includes "${CMAKE_MATCH_1}")
    else()
      list(APPEND kept "${option}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${includes}")
  if(kept)
    set_property(TARGET ${target} PROPERTY INTERFACE_COMPILE_OPTIONS "${kept}")
  else()
    set_property(TARGET ${target} PROPERTY INTERFACE_COMPILE_OPTIONS)
  endif()
endfunction()

# The messaging libraries' versions the unit's tests were run with (Debian
# 12's), as a range within one release series: from the tested release up
# to the next minor version, whose maintenance releases keep the
# behaviour. The messaging core relies on how these versions behave, beyond
# their documented interface (each reason names where); another series may
# change any of it unseen, so the configure refuses it.
set(UNIT_ZMQ_TESTED 4.3.4)
set(UNIT_ZMQ_BELOW 4.4)
set(UNIT_ZMQ_RELIANCES
  "a connection ended on a protocol error leaves its freed session in the socket's endpoint list and is never connected again (MqSubSocket.h)"
  "the socket monitor's events as the drop watch reads them: sent blocking, with the connection's or listener's descriptor as their value (MqDropWatch.h)"
  "ZMQ_XPUB_VERBOSER hands every subscription and unsubscription to the publisher (MqPublishers.h)"
  "a publisher's handshake, on a socket that names a ZAP domain, waits for the answer of the handler bound on inproc://zeromq.zap.01, which libzmq asks only after the connection's ACCEPTED event (MqHandshakeGate.h)"
  "a question names the peer's address as the engine found it: a TCP peer's numeric IP address, an IPC peer's host (getnameinfo's \"localhost\") with :uid:gid:pid (MqAdmission.h)"
  "the listeners accept through the C library's accept and accept4, resolved by the dynamic linker (so the program's own are found first), and take EAGAIN from them as no connection waiting; the IPC listener aborts on EMFILE (MqAcceptGuard.h)"
  "a close without a linger, or a queue limit changed on a connected socket, crashes it (MqSock.h)")
set(UNIT_CZMQ_TESTED 4.2.1)
set(UNIT_CZMQ_BELOW 4.3)
set(UNIT_CZMQ_RELIANCES
  "its exit handler ends the context after the objects registered later are deleted (Singleton.h)")

# Stops the configure when pkg-config's module <module>, found under
# <prefix>, is outside [tested, below), with the reasons the core relies on
# it.
function(unit_require_version prefix module tested below reliances)
  set(version "${${prefix}_VERSION}")
  if(version VERSION_GREATER_EQUAL tested AND version VERSION_LESS below)
    return()
  endif()
  list(JOIN ${reliances} ";\n  " reasons)
  message(FATAL_ERROR
    "${module} ${version} found; the unit needs ${module} ${tested} or later, below ${below}: its tests "
    "were run with ${module} ${tested}, and its messaging core relies on how that series behaves:\n"
    "  ${reasons}.\n"
    "Install Debian 12's packages (tools/setup.sh), or point PKG_CONFIG_PATH at such a build.")
endfunction()

# libzmq and CZMQ, of the versions above.
macro(unit_find_messaging_modules)
  unit_pkg_modules(ZMQ REQUIRED IMPORTED_TARGET libzmq)
  unit_pkg_modules(CZMQ REQUIRED IMPORTED_TARGET libczmq)
  unit_require_version(ZMQ libzmq ${UNIT_ZMQ_TESTED} ${UNIT_ZMQ_BELOW} UNIT_ZMQ_RELIANCES)
  unit_require_version(CZMQ libczmq ${UNIT_CZMQ_TESTED} ${UNIT_CZMQ_BELOW} UNIT_CZMQ_RELIANCES)
endmacro()

# Every pkg-config module of the programs. The tests' libebur128 is the
# dependencies' own (UnitDependencies.cmake).
macro(unit_find_pkg_modules)
  find_package(PkgConfig REQUIRED)
  unit_find_messaging_modules()
  unit_pkg_modules(GSTSIM REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-base-1.0 gstreamer-audio-1.0)
  unit_pkg_modules(GSTRTC REQUIRED IMPORTED_TARGET
    gstreamer-1.0 gstreamer-base-1.0 gstreamer-app-1.0 gstreamer-audio-1.0
    gstreamer-webrtc-1.0 gstreamer-sdp-1.0)
  # libsoup 3: Debian 12's libnice (under webrtcbin) links it through
  # gupnp-igd, and one process cannot load libsoup 2.4 beside it.
  unit_pkg_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
  unit_pkg_modules(JSONGLIB REQUIRED IMPORTED_TARGET json-glib-1.0)
  # The front panels choose their own fonts through fontconfig.
  unit_pkg_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
endmacro()

# The imported targets unit_find_pkg_modules makes.
set(UNIT_PKG_TARGETS ZMQ CZMQ GSTSIM GSTRTC SOUP JSONGLIB FONTCONFIG)
