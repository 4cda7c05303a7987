# Installing the application and building its Debian package:
#   cmake --install <build> --prefix /usr/local
#   cd <build> && cpack -G DEB

install(TARGETS orvane RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/orvane.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/orvane_logo_v1.png DESTINATION share/orvane/resources)
foreach(size 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/hicolor/${size}x${size}/apps/orvane.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_PACKAGE_NAME "orvane")
set(CPACK_PACKAGE_VENDOR "Ostrel Lab")
set(CPACK_PACKAGE_CONTACT "Ostrel Lab <orvane@orvanelabs.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live chord display for MIDI keyboards and DAWs")
set(CPACK_PACKAGE_DESCRIPTION "Orvane shows, while you play, which chord is sounding and how it is written: symbol, staff, note names, intervals and an 88-key piano. It listens to MIDI sources and to its own Orvane MIDI In port, and to the computer keyboard.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvanelabs.com/lab/orvane/")
# Qt with its X11/Wayland platform plugins and SVG, ALSA, TLS for the
# update check, and the fonts the interface and its Chinese texts need.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6svg6 (>= 6.4), qt6-qpa-plugins, libasound2, libssl3 | libssl1.1, ca-certificates, fonts-wqy-microhei, fonts-dejavu-core")
include(CPack)
