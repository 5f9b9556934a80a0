# The Debian package, made by `cpack -G DEB` from the install rules:
# orvexa-interface_<version>_<arch>.deb with every file of the "program"
# and "udev" components, whatever programs those come to hold.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvexa")
set(CPACK_PACKAGE_CONTACT "Orvexa interface developers <developers@orvexa.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Set up and watch the encoder chip behind the Orvexa USB interface box")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The rule's folder is an absolute path: installing into the package's tree
# through DESTDIR puts it there too, not into this computer's.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL program udev)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVEXA_MAKER_WEB_ADDRESS})
# The summary is the first line of the description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The program finds the Orvexa USB interface box among the FTDI devices,
switches the encoder chip's supply, shows its position, speed, magnet status
and AGC level live, and edits, stores and saves its configuration.
orvexa-interface-demo runs it on a built-in virtual interface box.")
# The libraries the programs link come from dpkg-shlibdeps; the vendor's D2XX
# library is only loaded when present, so it is no dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces the windows were designed with, or faces of the same widths.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
