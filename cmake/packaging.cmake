# Installing and packaging on Linux.
#
#   make install / make uninstall    from a source build (cmake --install, stripped)
#   make package                     .deb packages through CPack (a Release build):
#     du-vozizir      the window, qvctl with its bash completion, the desktop
#                     entry and icon, the user guide, their manual pages
#     du-vozizir-sim  the simulated device (qvsim) and the program with it
#                     (du-vozizir-demo), for training and trials, with theirs
#   each with the copyright file and changelog of packaging/
#
# Install rules name their component: "main" (the default, set before the
# subdirectories) or "sim".
if(WIN32)
  return()
endif()

# Manual pages and changelogs are installed compressed (gzip -9n: no name or
# time stamp inside, so a rebuild gives the same bytes), as Debian wants them.
find_program(QV_GZIP gzip REQUIRED)
set(qv_compressed_dir ${PROJECT_BINARY_DIR}/compressed)
set(qv_compressed_files "")
# qv_install_compressed(SOURCE NAME DESTINATION COMPONENT): SOURCE installed as
# DESTINATION/NAME.gz.
function(qv_install_compressed source name destination component)
  set(output ${qv_compressed_dir}/${component}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qv_compressed_dir}/${component}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${qv_compressed_dir}/${component}/${name}
    COMMAND ${QV_GZIP} -9nf ${qv_compressed_dir}/${component}/${name}
    DEPENDS ${source} VERBATIM)
  set(qv_compressed_files ${qv_compressed_files} ${output} PARENT_SCOPE)
  install(FILES ${output} DESTINATION ${destination} COMPONENT ${component})
endfunction()

set(qv_man1 ${CMAKE_INSTALL_MANDIR}/man1)
qv_install_compressed(${PROJECT_SOURCE_DIR}/docs/man/du-vozizir.1 du-vozizir.1 ${qv_man1} main)
qv_install_compressed(${PROJECT_SOURCE_DIR}/docs/man/qvsim.1 qvsim.1 ${qv_man1} sim)
qv_install_compressed(${PROJECT_SOURCE_DIR}/docs/man/du-vozizir-demo.1 du-vozizir-demo.1 ${qv_man1} sim)
if(TARGET qvctl)
  install(TARGETS qvctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT main)
  qv_install_compressed(${PROJECT_SOURCE_DIR}/docs/man/qvctl.1 qvctl.1 ${qv_man1} main)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/qvctl.bash-completion RENAME qvctl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT main)
endif()

# The guide, the copyright and the changelog in each package's own doc folder.
install(FILES ${QV_USER_GUIDE} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/du-vozizir COMPONENT main)
foreach(package IN ITEMS du-vozizir:main du-vozizir-sim:sim)
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 name)
  list(GET package 1 component)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${component})
  qv_install_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog changelog
                        ${CMAKE_INSTALL_DATADIR}/doc/${name} ${component})
endforeach()
add_custom_target(qv_compressed_docs ALL DEPENDS ${qv_compressed_files})

# The changelog's newest entry is the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog qv_changelog_top LIMIT_COUNT 1)
if(NOT qv_changelog_top MATCHES "^du-vozizir \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${qv_changelog_top}\": add an entry for "
                      "version ${PROJECT_VERSION} of project() at its top")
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
set(QV_PACKAGE_MAINTAINER "du-vozizir maintainers <du-vozizir@example.org>" CACHE STRING
    "The Maintainer of the Debian packages: name <address>")
set(CPACK_PACKAGE_CONTACT ${QV_PACKAGE_MAINTAINER})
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
