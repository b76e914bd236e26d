# The installed game: the menu entry and the software centre's metadata validate with the desktop's
# own tools, the icons are what the icon tool draws, the manual page says what --help says, an
# install into a fresh prefix runs without the source tree and writes nothing under the prefix,
# and the Debian package holds exactly the installed layout with its run-time dependencies. Each
# test is skipped where its tool is missing (scripts/install-deps.sh installs them all).
find_package(Python3 COMPONENTS Interpreter QUIET)
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
find_program(GROFF groff)
find_program(LEXGROG lexgrog)
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(FILE_COMMAND file) # CPack runs it before dpkg-shlibdeps
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
# The menu entry, the metadata and the icons are source files, and the package is packed by the
# system's tools without running the program: those checks are registered outside the sanitizer
# build (tests/CMakeLists.txt says why). The manual page and the install tree run the program.

if(REDLINE_SANITIZED)
elseif(DESKTOP_FILE_VALIDATE)
  add_test(NAME install/desktop_entry COMMAND ${DESKTOP_FILE_VALIDATE} ${packaging}/redline.desktop)
else()
  message(STATUS "desktop-file-validate not found: the menu entry is not validated")
endif()

if(REDLINE_SANITIZED)
elseif(APPSTREAMCLI)
  add_test(NAME install/metainfo COMMAND ${APPSTREAMCLI} validate --no-net ${REDLINE_METAINFO})
else()
  message(STATUS "appstreamcli not found: the AppStream metadata is not validated")
endif()

if(Python3_Interpreter_FOUND)
  if(NOT REDLINE_SANITIZED)
    add_test(NAME install/icon_up_to_date COMMAND ${Python3_EXECUTABLE} ${packaging}/icon/redline_icon.py --check)
  endif()
  if(GROFF AND LEXGROG)
    add_test(NAME install/man_page
             COMMAND ${Python3_EXECUTABLE} ${packaging}/check_man_page.py $<TARGET_FILE:redline> ${REDLINE_MAN_PAGE}.gz)
  else()
    message(STATUS "groff or lexgrog not found: the manual page is not checked")
  endif()
  if(REDLINE_SANITIZED)
    # The package a player installs is made from the release build.
  elseif(DPKG_DEB AND DPKG_SHLIBDEPS AND FILE_COMMAND AND DESKTOP_FILE_VALIDATE AND APPSTREAMCLI)
    add_test(NAME install/deb_package
             COMMAND ${Python3_EXECUTABLE} ${packaging}/check_package.py ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
    set_tests_properties(install/deb_package PROPERTIES TIMEOUT 300)
  else()
    message(STATUS "dpkg-deb, dpkg-shlibdeps, file or a validator not found: the Debian package is not checked")
  endif()
endif()

if(DESKTOP_FILE_VALIDATE AND APPSTREAMCLI)
  add_test(NAME install/tree COMMAND ${packaging}/check_install.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  # Its window run loads the system's GL and X libraries, whose leaks at exit are not ours (as for
  # the screenshot tests).
  set_tests_properties(install/tree PROPERTIES TIMEOUT 300 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
