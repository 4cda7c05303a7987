# Installing the application and building its Debian package:
#   cmake --install <build> --prefix /usr/local
#   cd <build> && cpack -G DEB

install(TARGETS orvane RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/orvane.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/com.orvanelabs.orvane.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/orvane_logo_v1.png DESTINATION share/orvane/resources)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/hicolor/${size}x${size}/apps/orvane.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/hicolor/scalable/apps/orvane.svg
  DESTINATION share/icons/hicolor/scalable/apps)

# Manual pages and the Debian changelog, gzipped as Debian keeps them (-n:
# no name or time stamp, so the package is reproducible).
set(orvane_gzipped)
function(orvane_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(orvane_gzipped ${orvane_gzipped} ${output} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/debian-doc)
foreach(page orvane orvane-chord orvane-update-check)
  orvane_gzip(${PROJECT_SOURCE_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION share/man/man1)
endforeach()
orvane_gzip(${PROJECT_SOURCE_DIR}/resources/debian/changelog ${CMAKE_BINARY_DIR}/debian-doc/changelog.Debian.gz)
add_custom_target(orvane_gzipped_docs ALL DEPENDS ${orvane_gzipped})
install(FILES ${CMAKE_BINARY_DIR}/debian-doc/changelog.Debian.gz ${PROJECT_SOURCE_DIR}/resources/debian/copyright
  DESTINATION share/doc/orvane)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides
  DESTINATION share/lintian/overrides RENAME orvane)

set(CPACK_PACKAGE_NAME "orvane")
set(CPACK_PACKAGE_VENDOR "Ostrel Lab")
set(CPACK_PACKAGE_CONTACT "Ostrel Lab <orvane@orvanelabs.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live chord display for MIDI keyboards and DAWs")
# The long description below the summary, in lines Debian keeps under 80
# characters (CPack indents each line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvane shows, while you play, which chord is sounding and how it is
written: symbol, staff, note names, intervals and an 88-key piano.
It listens to MIDI sources, to its own Orvane MIDI In port and to the
computer keyboard.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The first packaging of this version (resources/debian/changelog).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvanelabs.com/lab/orvane/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries come from dpkg-shlibdeps; added by hand what is
# loaded at run time rather than linked: Qt's X11 platform plugin (xcb,
# in qt6-qpa-plugins; the Wayland plugin, qt6-wayland, is not brought, so
# on a Wayland desktop Orvane runs through XWayland, where the strip's place
# and Pin work, as it also prefers when both are there), TLS for the update
# check and the fonts the interface and its Chinese texts need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libssl3, ca-certificates, fonts-wqy-microhei, fonts-dejavu-core")
include(CPack)

# The package as Debian's checks see it (tests/packaging/check_package.sh).
if(BUILD_TESTING)
  add_test(NAME Package.PassesDebianChecks
    COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/check_package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Package.PassesDebianChecks PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  add_test(NAME Package.InstallDepsNamesOnlyInstalledPackages
    COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/deps_installed.sh)
  set_tests_properties(Package.InstallDepsNamesOnlyInstalledPackages PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
