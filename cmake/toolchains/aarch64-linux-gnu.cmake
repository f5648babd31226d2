# 64-bit ARM (Raspberry Pi 3/4/5 with a 64-bit Debian or Raspberry Pi OS).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TAVOREN_TARGET_TRIPLET aarch64-linux-gnu)
set(TAVOREN_DEB_HOST_ARCH arm64)
set(TAVOREN_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
