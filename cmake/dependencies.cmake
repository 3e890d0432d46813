# Debian packages of the libraries the system calls, for the architecture of the build.
find_package(PkgConfig REQUIRED)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${ORX_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")
pkg_check_modules(ORXPKG REQUIRED IMPORTED_TARGET directfb freetype2 libdvbpsi libpng)
find_library(ORX_MBEDCRYPTO mbedcrypto PATHS /usr/lib/${ORX_MULTIARCH} NO_DEFAULT_PATH REQUIRED)
find_package(Threads REQUIRED)

add_library(orx_deps INTERFACE)
target_link_libraries(orx_deps INTERFACE PkgConfig::ORXPKG ${ORX_MBEDCRYPTO} Threads::Threads ${CMAKE_DL_LIBS})

# GoogleTest from Debian's source package, built with this build's flags.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

find_library(ORX_BENCHMARK benchmark PATHS /usr/lib/${ORX_MULTIARCH} NO_DEFAULT_PATH)
