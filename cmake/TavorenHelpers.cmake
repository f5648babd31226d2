# tavoren_debian_hardening_flags(COMPILE_VAR LINK_VAR): the flags dpkg-buildflags
# gives with every hardening feature on (stack protector, fortify, format
# checks, relro and bindnow). Optimisation, debug information and path mapping
# are left to the build type, so these add hardening only. A cross toolchain
# sets TAVOREN_DPKG_BUILDFLAGS_ENV (DEB_HOST_ARCH=...) for the target's flags.
function(tavoren_debian_hardening_flags compile_var link_var)
  find_program(TAVOREN_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${TAVOREN_DPKG_BUILDFLAGS_ENV}
        ${TAVOREN_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(output UNIX_COMMAND "${output}")
    list(FILTER output EXCLUDE REGEX "^-(g|O[0-9sgz]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(${kind} ${output})
  endforeach()
  set(${compile_var} ${CPPFLAGS} ${CXXFLAGS} PARENT_SCOPE)
  set(${link_var} ${LDFLAGS} PARENT_SCOPE)
endfunction()

# Compiler settings every project target shares: warnings (errors in the
# developer presets and CI), Debian's hardening flags for optimised builds, and
# the sanitizer configuration that instruments all of our own code.
add_library(tavoren_options INTERFACE)
target_compile_options(tavoren_options INTERFACE -Wall -Wextra -Wpedantic)
if(TAVOREN_WARNINGS_AS_ERRORS)
  target_compile_options(tavoren_options INTERFACE -Werror)
endif()
if(TAVOREN_HARDENING)
  tavoren_debian_hardening_flags(hardening_compile hardening_link)
  target_compile_options(tavoren_options INTERFACE ${hardening_compile})
  target_link_options(tavoren_options INTERFACE ${hardening_link})
endif()
target_compile_definitions(tavoren_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(TAVOREN_SANITIZE)
  target_compile_options(tavoren_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tavoren_options INTERFACE -fsanitize=address,undefined)
endif()

# tavoren_add_library(name SOURCES ... LIBS ...): one library per subsystem folder.
function(tavoren_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # Other targets name the library in their includes ("remote/FtpLib.h"), so
  # that a reader sees where a type comes from; only the project root is public.
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE tavoren_options)
endfunction()

# tavoren_test_executable(name SOURCES ... LIBS ...): a GoogleTest program with
# the shared test helpers (QString printers and the like).
function(tavoren_test_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock tavoren_options)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  # The version a program must show is the project's, whatever it is at the time.
  target_compile_definitions(${name} PRIVATE TAVOREN_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    TAVOREN_SOURCE_ROOT="${PROJECT_SOURCE_DIR}" TAVOREN_PROJECT_VERSION="${PROJECT_VERSION}")
endfunction()

# tavoren_add_test(name SOURCES ... LIBS ...): a test program whose cases CTest
# discovers when the tests run (not at build time, so a test that needs a
# display or a server never runs during the build).
function(tavoren_add_test name)
  tavoren_test_executable(${name} ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen ENVIRONMENT_MODIFICATION TZ=set:Europe/Berlin TIMEOUT 300)
endfunction()
