# The Debian package: `cpack -G DEB` in a build folder (packaging/check_package.py builds it for the
# tests). It holds what the install rules put under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME redline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Redline developers")
set(CPACK_PACKAGE_CONTACT "The Redline developers <redline@redline.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D motorbike mission game")
set(CPACK_PACKAGE_DESCRIPTION
  "Ride physically simulated motorbikes (gears, revs, torque curve, nitro, brakes, lean, wheelies)
through timed missions, earn coins, buy bikes and riders. Two tours of missions, each with its own
shops, levels, outcomes and sound. Plays with the keyboard, the mouse or a game controller; runs
with software OpenGL too. The same game runs headless for automation and tests.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # redline_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${REDLINE_HOMEPAGE})
# The libraries the program links (Bullet, SDL2, OpenAL, libsndfile, SQLite, stb, the C++ run time)
# are found by dpkg-shlibdeps. What it cannot see is added by hand: the GL and EGL libraries, which
# SDL opens at run time, Mesa's drivers (software rendering where there is no GPU driver) and the
# fonts the UI reads from /usr/share/fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri, fonts-dejavu-core")
# Links of the share panel open in the desktop's browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# After removal: man-db's formatted copy of the manual page goes too.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
