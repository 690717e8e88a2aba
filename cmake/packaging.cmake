# Installing and packaging on Linux.
#
#   make install / make uninstall    from a source build (cmake --install, stripped)
#   make package                     .deb packages through CPack (a Release build):
#     du-vozizir      the window, qvctl, the desktop entry and icon, the user
#                     guide, the manual pages
#     du-vozizir-sim  the simulated device (qvsim) and the program with it
#                     (du-vozizir-demo), for training and trials
#
# Install rules name their component: "main" (the default, set before the
# subdirectories) or "sim".
if(WIN32)
  return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.html DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT main)
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/du-vozizir.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT main)
if(TARGET qvctl)
  install(TARGETS qvctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT main)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/man/qvctl.1)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/qvctl.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT main)
endif()

# make uninstall: removes what the last install put in place, from its
# manifest (`make install` installs the main component alone).
if(NOT TARGET uninstall)
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest_main.txt
            -DALL_MANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
    COMMENT "Removing the installed files")
endif()

set(CPACK_PACKAGE_NAME du-vozizir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "du-vozizir")
set(CPACK_PACKAGE_CONTACT "du-vozizir maintainers <du-vozizir@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main sim)
set(CPACK_COMPONENT_SIM_DEPENDS main)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # needs dpkg-shlibdeps (dpkg-dev)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
if(QV_MAKER_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QV_MAKER_URL})
endif()
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME du-vozizir)
set(CPACK_DEBIAN_SIM_PACKAGE_NAME du-vozizir-sim)
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION electronics)
# The first line is the package's summary (no overall summary is set, so
# CPack does not put one of its own before it).
set(CPACK_COMPONENT_MAIN_DESCRIPTION
    "service tool for qv devices\nReads the four parameter blocks and the live measurements of a qv device\nover its USB serial port, adjusts the constants byte by byte, keeps\nparameter sets in .ini files, saves to flash and captures oscillograms.\nIncludes the window (du-vozizir) and the command-line tool (qvctl).")
set(CPACK_COMPONENT_SIM_DESCRIPTION
    "simulated qv device for du-vozizir\nThe simulated device on a pseudo-terminal (qvsim) and du-vozizir-demo,\nthe program with that device listed first, for training and trials.")
include(CPack)
