# 32-bit ARM with hardware floating point (Debian armhf: ARMv7 and later).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TAVOREN_TARGET_TRIPLET arm-linux-gnueabihf)
set(TAVOREN_DEB_HOST_ARCH armhf)
set(TAVOREN_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
