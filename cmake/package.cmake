# make install's documentation and make package's Debian package.
# Included at the end of the top CMakeLists.txt, once every program is known.

# Who maintains the package: the Debian convention's DEBFULLNAME and
# DEBEMAIL where they are set when the tree is configured, else a name at a
# host that cannot exist, so that no mail goes astray.
# -DDOTMENU_PACKAGE_MAINTAINER="Name <address>" sets it outright.
set(maintainer "dotmenu maintainers <maintainers@dotmenu.invalid>")
if(NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(maintainer "dotmenu maintainers <$ENV{DEBEMAIL}>")
  endif()
endif()
set(DOTMENU_PACKAGE_MAINTAINER "${maintainer}" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"")

# Completion for bash, in bash-completion's folder under each program's
# name, since bash-completion loads the file named as the command on its
# first use; one file serves them all.
if(NOT WIN32)
  set(completed dotmenu dotmenu-check)
  if(DOTMENU_HTML_BUILT)
    list(APPEND completed dotmenu-html)
  endif()
  if(DOTMENU_LSP_BUILT)
    list(APPEND completed dotmenu-lsp)
  endif()
  foreach(program ${completed})
    install(FILES ${PROJECT_SOURCE_DIR}/package/bash-completion
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
  endforeach()
endif()

# The package's own documentation: its copyright, in the machine-readable
# form, and its changelog, compressed as gzip -9n does it.
configure_file(${PROJECT_SOURCE_DIR}/package/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(DOTMENU_GZIP)
  set(changelog ${PROJECT_BINARY_DIR}/package/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
                     COMMAND ${DOTMENU_GZIP} -9n -c ${PROJECT_BINARY_DIR}/package/changelog > ${changelog}
                     DEPENDS ${PROJECT_BINARY_DIR}/package/changelog VERBATIM)
  add_custom_target(package_changelog ALL DEPENDS ${changelog})
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The programs linked as static PIEs are ELF objects of type DYN with no
# program interpreter, which lintian takes for shared libraries; the
# package says so for each of them in its lintian overrides. Only the
# package holds the overrides: make install puts nothing there.
get_property(static_programs GLOBAL PROPERTY DOTMENU_STATIC_PIE_PROGRAMS)
set(overrides "")
if(static_programs)
  set(overrides "# Static PIEs: ELF objects of type DYN with no program interpreter, which\n"
                "# lintian takes for shared libraries that name none of the libraries they\n"
                "# need. They are programs, and need no library at all.\n")
  foreach(program ${static_programs})
    string(APPEND overrides "dotmenu: shared-library-lacks-prerequisites [usr/bin/${program}]\n")
  endforeach()
endif()
file(WRITE ${PROJECT_BINARY_DIR}/package/lintian-overrides.new ${overrides})
configure_file(${PROJECT_BINARY_DIR}/package/lintian-overrides.new ${PROJECT_BINARY_DIR}/package/lintian-overrides
               COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/package/add-overrides.cmake.in ${PROJECT_BINARY_DIR}/package/add-overrides.cmake
               @ONLY)

# make package: a Debian package of what make install installs, stripped,
# with the shared libraries each program really needs as its dependencies,
# and the lintian overrides.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dotmenu)
set(CPACK_PACKAGE_CONTACT "${DOTMENU_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse a tree of text screens kept in one text file")
set(CPACK_PACKAGE_DESCRIPTION
    "dotmenu shows a tree of text screens on any terminal, one screen of 80 by
25 characters at a time: read a screen, type the letter of a choice to go
down to the screen it names, z to go back up. The whole tree is one plain
text file in which lines that begin with a dot give it its shape, so it is
written in any editor. Keys may come from a pipe, which makes it easy to
drive from scripts.

The package also holds dotmenu-check, which finds the mistakes that are
easy to make in such a document, says what dotmenu will do with each and
draws the tree as an outline or a Graphviz graph.")
if(DOTMENU_HTML_BUILT)
  string(APPEND CPACK_PACKAGE_DESCRIPTION " With it comes dotmenu-html,
which publishes a document as a static web site that reads like the
terminal.")
endif()
if(DOTMENU_LSP_BUILT)
  string(APPEND CPACK_PACKAGE_DESCRIPTION " And dotmenu-lsp, a language server, shows dotmenu-check's
reports, the outline of the tree and the screens of a document in any
editor that speaks the Language Server Protocol.")
endif()
string(APPEND CPACK_PACKAGE_DESCRIPTION "

A guided tour of dotmenu, and a document with mistakes for dotmenu-check
to find, are in /usr/share/doc/dotmenu/examples.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/package/add-overrides.cmake)
include(CPack)
