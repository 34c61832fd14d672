# What `cmake --install` puts where, and the Debian package made from it.
#   bin/                              the programs and tools (koru_program)
#   lib/koru/                         the plugins (platform/plugin.h)
#   share/koru/examples/              the example data folders, opamp.lib
#   share/applications/               a desktop entry per program
#   share/icons/hicolor/*/apps/       the icon, SVG and PNG sizes
#   share/man/man1/                   a man page per executable (from doc/man)
#   share/bash-completion/completions/ one completion script for every name
#   share/doc/koru/                   README, copyright, changelog

set(KORU_MAN_PAGES koru tolscan loopcheck dualfn koru-import koru-print koru-analyze koru-design)
set(KORU_DESKTOP_PROGRAMS koru tolscan loopcheck dualfn)

# The window plugin is the package koru-window (it alone needs SDL2); the
# other plugins go with the programs.
get_property(plugins GLOBAL PROPERTY KORU_PLUGINS)
foreach(plugin ${plugins})
  set(component Unspecified)
  if(plugin STREQUAL koru-window)
    set(component window)
  endif()
  install(TARGETS ${plugin} LIBRARY DESTINATION lib/koru COMPONENT ${component}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/koru/examples
        PATTERN .gitattributes EXCLUDE)

# Desktop entries: the templates of tools/desktop with the programs found on
# PATH and no fixed folder (a first run opens the data folder ~/koru).
foreach(program ${KORU_DESKTOP_PROGRAMS})
  file(READ ${PROJECT_SOURCE_DIR}/tools/desktop/${program}.desktop entry)
  string(REGEX REPLACE "\"@BIN_DIR@/([a-z-]+)\"" "\\1" entry "${entry}")
  string(REGEX REPLACE "Path=@DATA_DIR@\n" "" entry "${entry}")
  set(name koru-${program}.desktop)
  if(program STREQUAL koru)
    set(name koru.desktop)
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/desktop/${name} "${entry}")
  install(FILES ${PROJECT_BINARY_DIR}/desktop/${name} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/koru.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/koru-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME koru.png)
endforeach()

find_program(SCDOC scdoc)
find_program(GZIP gzip REQUIRED)

# Man pages: scdoc sources with the platform's common sections put in, made
# into gzipped roff at build time.
if(SCDOC)
  file(READ ${PROJECT_SOURCE_DIR}/doc/man/platform.scd.in PLATFORM)
  set(man_outputs)
  foreach(page ${KORU_MAN_PAGES})
    configure_file(${PROJECT_SOURCE_DIR}/doc/man/${page}.1.scd.in ${PROJECT_BINARY_DIR}/man/${page}.1.scd @ONLY)
    set(out ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    set(section)
    if(page STREQUAL koru-analyze)
      # The command section comes from the command table.
      set(section ${PROJECT_BINARY_DIR}/man/koru-analyze-commands.scd)
      add_custom_command(OUTPUT ${section}
        COMMAND koru-analyze-tables man ${section}
        DEPENDS koru-analyze-tables COMMENT "Command section of koru-analyze(1)" VERBATIM)
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND sh ${PROJECT_SOURCE_DIR}/doc/man/make_page.sh ${PROJECT_BINARY_DIR}/man/${page}.1.scd ${out} ${section}
      DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1.scd ${PROJECT_SOURCE_DIR}/doc/man/make_page.sh ${section}
      COMMENT "Man page ${page}(1)" VERBATIM)
    list(APPEND man_outputs ${out})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_outputs})
  install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "scdoc not found: no man pages (install the package scdoc)")
endif()

# The completion script: its koru-analyze commands and options from the
# command table.
set(completion ${PROJECT_BINARY_DIR}/completion/koru.bash)
add_custom_command(OUTPUT ${completion}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/completion
  COMMAND koru-analyze-tables completion ${PROJECT_SOURCE_DIR}/packaging/completion/koru.bash.in ${completion}
  DEPENDS koru-analyze-tables ${PROJECT_SOURCE_DIR}/packaging/completion/koru.bash.in
  COMMENT "Bash completion" VERBATIM)
add_custom_target(completion ALL DEPENDS ${completion})
foreach(program ${KORU_MAN_PAGES})
  install(FILES ${completion}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND ${GZIP} -9nk ${PROJECT_BINARY_DIR}/debian/changelog
  COMMAND ${CMAKE_COMMAND} -E rename ${PROJECT_BINARY_DIR}/debian/changelog.gz ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
        ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET koru-window)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/koru-window COMPONENT window)
endif()

# The Debian packages: `cpack -G DEB` in the build folder (scripts/package.sh)
# makes koru (everything but the window) and koru-window (the SDL2 window
# plugin, for --window runs), which koru recommends, as it recommends
# bash-completion for its completion scripts. No Homepage field: there is no
# page yet.
set(CPACK_PACKAGE_NAME koru)
set(CPACK_PACKAGE_VENDOR "The KORU developers")
set(CPACK_PACKAGE_CONTACT "The KORU developers <koru@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analysis of linear electronic networks through their network functions")
set(CPACK_PACKAGE_DESCRIPTION "KORU analyses linear electronic networks through their network functions
H(s) = N(s)/D(s): tolscan computes sensitivities of |H(jw)| and of the Q and
wo of poles and zeros (adjoint network method), loopcheck judges stability
(Nyquist plot, margins, Nyquist criterion), dualfn computes complementary
functions, koru is the launcher; koru-import reads SPICE netlists and
transfer functions, koru-analyze runs every analysis in batch (CSV, JSON,
plots), koru-design goes from filter requirements to a circuit of
standard parts with its sensitivities and yield, koru-print renders the
printouts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME koru)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS "bash-completion")
# Packages beside the shared libraries: the Python module's (python/).
get_property(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS GLOBAL PROPERTY KORU_PACKAGE_DEPENDS)
set(CPACK_COMPONENTS_ALL Unspecified)
if(TARGET koru-window)
  list(APPEND CPACK_COMPONENTS_ALL window)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS "koru-window, bash-completion")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME koru-window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "koru (= ${PROJECT_VERSION}-1)")
  set(CPACK_DEBIAN_WINDOW_DESCRIPTION "The window plugin of KORU: the SDL2 window in which tolscan, loopcheck,
dualfn and koru run when started with --display window or from their
desktop entries. Without it they run in the terminal.")
endif()
include(CPack)
