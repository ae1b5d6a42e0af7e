find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)

# libssh2 is pinned to 1.11.1, built from Debian's source package by scripts/fetch-libssh2.sh.
if(NOT TERMWICK_LIBSSH2_PREFIX)
    message(FATAL_ERROR "TERMWICK_LIBSSH2_PREFIX is not set: run scripts/fetch-libssh2.sh and pass its output")
endif()
# Named from the prefix on every configure, not found once and cached: a build folder must link the
# library of the patch set it is configured with now.
set(libssh2_library ${TERMWICK_LIBSSH2_PREFIX}/lib/libssh2.a)
if(NOT EXISTS ${libssh2_library})
    message(FATAL_ERROR "no libssh2.a in ${TERMWICK_LIBSSH2_PREFIX}/lib")
endif()
file(STRINGS ${TERMWICK_LIBSSH2_PREFIX}/include/libssh2.h libssh2_version_line REGEX "#define LIBSSH2_VERSION +\"")
if(NOT libssh2_version_line MATCHES "\"1\\.11\\.1\"")
    message(FATAL_ERROR "libssh2 at ${TERMWICK_LIBSSH2_PREFIX} is not version 1.11.1: ${libssh2_version_line}")
endif()
add_library(libssh2_pinned STATIC IMPORTED)
set_target_properties(libssh2_pinned PROPERTIES
    IMPORTED_LOCATION ${libssh2_library}
    INTERFACE_INCLUDE_DIRECTORIES ${TERMWICK_LIBSSH2_PREFIX}/include
    INTERFACE_LINK_LIBRARIES "OpenSSL::Crypto;ZLIB::ZLIB")
