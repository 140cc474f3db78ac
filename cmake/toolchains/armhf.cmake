# 32-bit ARM, hard-float ABI (Debian armhf).
set(UNIT_CROSS_TRIPLET arm-linux-gnueabihf)
set(UNIT_CROSS_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
