# 64-bit ARM (Debian arm64).
set(UNIT_CROSS_TRIPLET aarch64-linux-gnu)
set(UNIT_CROSS_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
