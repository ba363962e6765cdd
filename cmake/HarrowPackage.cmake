# The Debian package, built by CPack from the install tree: `./dev package` or
# `cmake --build build --target package`.
set(HARROW_MAINTAINER "harrow800 maintainers <maintainers@harrow800.invalid>"
    CACHE STRING "The package's Maintainer field")

# What the package carries besides the install of each folder: the maintainer script,
# the copyright and the compressed changelog.
set(package_dir ${CMAKE_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/data/package/postinst.in ${package_dir}/postinst @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
find_program(HARROW_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${package_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/package/changelog ${package_dir}/changelog
  COMMAND ${HARROW_GZIP} -9nf ${package_dir}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/data/package/changelog
  VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${package_dir}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright ${package_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME harrow800)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${HARROW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HARROW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for the K8 gaming mouse")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "harrow800 sets up the K8 gaming mouse and its wireless receiver: five DPI
stages, the report rate, the lighting, the functions of all eight buttons,
macros and five profiles that follow the running game. It stays in the tray,
shows the battery level of the wireless mouse and can start with the desktop.

The package includes a udev rule that gives the user at the seat access to
the mouse and the receiver, harrow800ctl, a command line that lists, shows
and sets everything the mouse stores (through the running program's
session-bus interface, or on its own), and harrow800-sim, a simulated mouse
for trying the program without hardware.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${HARROW_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${package_dir}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES TRUE)
# Only what the program installs: no headers or test programs exist in the install.
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
