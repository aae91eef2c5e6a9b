# The Debian package of everything `cmake --install` puts under a prefix, made by
#   cpack --config build/CPackConfig.cmake
# into build/package/ (pellam_VERSION_ARCH.deb, installed under /usr).

# libmjpgTools.so is loaded by the burner alone, by path: a private library, whose place is a folder
# of the package's own rather than among the system's shared libraries (nor in the folders ldconfig
# reads). Set before GNUInstallDirs reads it, and over what an older build tree keeps in its cache.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/pellam)
else()
  set(CMAKE_INSTALL_LIBDIR lib/pellam)
endif()

# The licence as Debian's machine-readable copyright file wants it: the text indented by one blank,
# an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE PELLAM_LICENSE_TEXT)
string(STRIP "${PELLAM_LICENSE_TEXT}" PELLAM_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" PELLAM_LICENSE_TEXT "${PELLAM_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " PELLAM_LICENSE_TEXT "${PELLAM_LICENSE_TEXT}")
set(PELLAM_COPYRIGHT ${PROJECT_BINARY_DIR}/copyright)
file(WRITE ${PELLAM_COPYRIGHT}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Pellam\n"
  "Source: https://pellam.github.io/\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 The Pellam developers\n"
  "License: MIT\n"
  " ${PELLAM_LICENSE_TEXT}\n")
install(FILES ${PELLAM_COPYRIGHT} DESTINATION share/doc/pellam)

# The release history in Debian's changelog form, compressed as Debian keeps it.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(PELLAM_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${PELLAM_CHANGELOG}
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${PELLAM_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  COMMENT "Compressed changelog")
add_custom_target(pellam_changelog ALL DEPENDS ${PELLAM_CHANGELOG})
install(FILES ${PELLAM_CHANGELOG} DESTINATION share/doc/pellam)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellam)
set(CPACK_PACKAGE_VENDOR "The Pellam developers")
set(CPACK_PACKAGE_CONTACT "The Pellam developers <pellam@users.noreply.github.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://pellam.github.io/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "burn MPEG files to VideoCD, Super VideoCD and DVD-Video discs")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pellam turns a folder of ready MPEG files into a video disc and burns it.\n"
  "Every file is checked when it is added and refused, with the reason, when\n"
  "it does not suit the disc; nothing is re-encoded. For VideoCD and Super\n"
  "VideoCD it builds the CD image itself, for DVD-Video it remultiplexes the\n"
  "files and authors the VIDEO_TS folder, then burns the disc. Without a\n"
  "writer it records the disc into an image file.\n"
  "\n"
  "The package holds the launcher Pellam, the burner Vandrel, the command\n"
  "line burner pellam-burn and the VideoCD image builder vcdbuild.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt 6, libxml2 and the C++ run time, with the versions the programs were linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs that write the discs and author the DVD, the device handling, Qt's own Wayland
# support (without it the windows run through XWayland and the desktop cannot match their icon),
# and Qt's translations of its standard buttons and dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "cdrdao, growisofs, dvd+rw-tools, genisoimage, mjpegtools, dvdauthor, eject, udisks2, qt6-wayland, xdg-utils, qt6-translations-l10n")
# A player for the Play button.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mpv | mplayer | ffmpeg")
include(CPack)
