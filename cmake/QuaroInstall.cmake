# What `cmake --install` lays out, and the .deb that `make package` builds
# from it:
#   bin/quaro, bin/quaro-desktop
#   lib/quaro/libquaro_ext.so*        private: found through the RPATH and the desktop
#   share/quaro/                      the installation folder: etc/, help/, sample/
#   share/man/man1/                   pages made from the programs' --help
#   share/bash-completion/completions/quaro
#   share/applications, share/icons   the desktop entry and its icon
#   share/qgis/python/plugins/quaro_processing   the QGIS provider, when the tree has it

set(QUARO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(QUARO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The binaries reach the private library folder from their own.
foreach(program quaro quaro-desktop)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${QUARO_LIB_FROM_BIN}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET quaro_ext)
  install(TARGETS quaro_ext LIBRARY DESTINATION ${QUARO_INSTALL_LIBDIR})
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/etc ${PROJECT_SOURCE_DIR}/data/help
  DESTINATION ${QUARO_INSTALL_DATADIR}
  PATTERN "*.py" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/sample/
  DESTINATION ${QUARO_INSTALL_DATADIR}/sample
  PATTERN "*.py" EXCLUDE)

# Man pages and the completion follow the programs' --help: made when a
# program is built, so that a new option shows up in them by itself.
function(quaro_help_page kind output)
  cmake_parse_arguments(ARG "" "PROGRAM;PAGE;SUMMARY" "ARGS;SUBS" ${ARGN})
  set(subs)
  foreach(sub IN LISTS ARG_SUBS)
    list(APPEND subs --sub ${sub})
  endforeach()
  set(page_options)
  if(kind STREQUAL "man")
    set(page_options --page ${ARG_PAGE} --summary ${ARG_SUMMARY} --version ${PROJECT_VERSION})
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${Python3_EXECUTABLE} ${QUARO_PACKAGING_DIR}/help_pages.py ${kind} --out ${output}
      ${page_options} ${subs} -- $<TARGET_FILE:${ARG_PROGRAM}> ${ARG_ARGS}
    DEPENDS ${ARG_PROGRAM} ${QUARO_PACKAGING_DIR}/help_pages.py
    COMMENT "Making ${output} from ${ARG_PROGRAM}'s help"
    VERBATIM)
endfunction()

set(quaro_help_files)
if(TARGET quaro)
  quaro_help_page(man ${QUARO_MAN_DIR}/quaro.1 PROGRAM quaro PAGE quaro
    SUMMARY "impervious-surface estimation from a land-cover grid, on the command line")
  quaro_help_page(man ${QUARO_MAN_DIR}/quaro-run.1 PROGRAM quaro PAGE quaro-run ARGS run
    SUMMARY "estimate the impervious share of analysis units from a land-cover grid")
  quaro_help_page(man ${QUARO_MAN_DIR}/quaro-coefficients.1 PROGRAM quaro PAGE quaro-coefficients ARGS coefficients
    SUBS list show export import merge calibrate
    SUMMARY "list, show, export, import, merge and calibrate coefficient sets")
  quaro_help_page(completion ${QUARO_MAN_DIR}/quaro.bash PROGRAM quaro)
  list(APPEND quaro_help_files ${QUARO_MAN_DIR}/quaro.1 ${QUARO_MAN_DIR}/quaro-run.1
    ${QUARO_MAN_DIR}/quaro-coefficients.1 ${QUARO_MAN_DIR}/quaro.bash)
  install(FILES ${QUARO_MAN_DIR}/quaro.1 ${QUARO_MAN_DIR}/quaro-run.1 ${QUARO_MAN_DIR}/quaro-coefficients.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${QUARO_MAN_DIR}/quaro.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME quaro)
endif()
if(TARGET quaro-desktop)
  quaro_help_page(man ${QUARO_MAN_DIR}/quaro-desktop.1 PROGRAM quaro-desktop PAGE quaro-desktop
    SUMMARY "the desktop host: a map, a table of contents and the QUARO tools")
  list(APPEND quaro_help_files ${QUARO_MAN_DIR}/quaro-desktop.1)
  install(FILES ${QUARO_MAN_DIR}/quaro-desktop.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${QUARO_PACKAGING_DIR}/quaro-desktop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${QUARO_PACKAGING_DIR}/quaro-desktop.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
add_custom_target(quaro_help_pages ALL DEPENDS ${quaro_help_files})

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quaro)

# The QGIS Processing provider, once the tree holds it.
if(EXISTS ${PROJECT_SOURCE_DIR}/qgis/quaro_processing)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/qgis/quaro_processing
    DESTINATION ${CMAKE_INSTALL_DATADIR}/qgis/python/plugins
    PATTERN "__pycache__" EXCLUDE
    PATTERN "*.pyc" EXCLUDE)
endif()

# make package: a .deb for /usr, its dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quaro)
set(CPACK_PACKAGE_VENDOR "QUARO Project")
set(CPACK_PACKAGE_CONTACT "QUARO maintainers <info@quaro.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "impervious-surface estimation from a land-cover grid")
set(CPACK_PACKAGE_DESCRIPTION
  "QUARO estimates the impervious share of analysis units (watersheds, parcels, census tracts) from a classified land-cover grid and per-class impervious coefficients. It holds the quaro command line, the quaro-desktop map window with its tools, sample data and a QGIS Processing provider.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib/quaro)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qgis, python3-qgis")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quaro.example.org")
include(CPack)
