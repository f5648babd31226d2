# Shared part of the cross toolchains: Debian's cross compiler for
# TAVOREN_TARGET_TRIPLET and the target's libraries installed through
# multiarch (dpkg --add-architecture), so the sysroot is the host's own /.
# The architecture files set TAVOREN_TARGET_TRIPLET, TAVOREN_DEB_HOST_ARCH,
# CMAKE_SYSTEM_PROCESSOR and TAVOREN_QEMU before including this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TAVOREN_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TAVOREN_TARGET_TRIPLET}-g++)
# find_library and find_package search lib/<triplet> first.
set(CMAKE_LIBRARY_ARCHITECTURE ${TAVOREN_TARGET_TRIPLET})

# Without a root path the host's amd64 libraries would also match; the
# multiarch folders keep the target's apart, and pkg-config reads only them.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${TAVOREN_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
# Development files that cannot be co-installed with the host's (unpacked
# into the build folder by scripts/cross-build) come first.
if(TAVOREN_CROSS_PKG_CONFIG_PATH)
  set(ENV{PKG_CONFIG_PATH} "${TAVOREN_CROSS_PKG_CONFIG_PATH}")
endif()

# moc, rcc and uic are the host's (qt6-base-dev-tools); the target's Qt
# finds them through the host Qt's CMake files.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE tavoren_build_multiarch
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${tavoren_build_multiarch}/cmake)

# Test programs and test discovery run under user-mode emulation.
find_program(TAVOREN_QEMU_PROGRAM ${TAVOREN_QEMU})
if(TAVOREN_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVOREN_QEMU_PROGRAM})
endif()

# Debian's hardening flags for the target, not for the build machine: they
# differ by architecture (newer dpkg gives amd64 -fcf-protection, which the
# ARM compilers reject).
set(TAVOREN_DPKG_BUILDFLAGS_ENV DEB_HOST_ARCH=${TAVOREN_DEB_HOST_ARCH})
# The Debian package's Architecture field.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TAVOREN_DEB_HOST_ARCH})
