# The Debian package: cmake --build build --target package writes
# build/qova_<version>_<arch>.deb from the install rules, for installation under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The QOVA developers")
set(CPACK_PACKAGE_CONTACT "The QOVA developers <developers@qova.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the QOVA marketplace")
# Lines of the long description stay within 72 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "QOVA waits in the notification area, shows the member's questions on the\n"
    "QOVA marketplace and calls the member back when a supplier reacts.\n"
    "The package holds the client qovaa, the per-user installer qovainst and\n"
    "the reference service qova-service.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies come from the libraries the programs link, as dpkg-shlibdeps reads them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (Yes, No, Cancel, the standard dialogs) in the member's language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# Qt's Wayland platform: without it a Wayland desktop runs the client through XWayland,
# where the window has no app id and no activation token reaches it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.qova.example/")
include(CPack)
