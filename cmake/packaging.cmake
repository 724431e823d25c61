# What `cmake --install` puts where, and the Debian package built by `cpack -G DEB` in the build
# folder. An installation has two components: `programs`, the programs, their manual pages, the
# licence and the change log, and `library`, what another program needs to build on the
# library. The Debian package holds the programs alone, installed as `cmake --install` installs
# them: stripped, the manual pages and the change log compressed, the licence as the copyright
# file.

set(MODAL_PACKAGE_MAINTAINER "modalrepl maintainers <maintainers@modalrepl.invalid>"
    CACHE STRING "Maintainer field of the Debian package: name <e-mail address>")

# Set in the install script ahead of the programs, so that every installation strips them.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" COMPONENT programs)
install(TARGETS modalrepl modalfmt modalprove RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# Compressed as Debian wants them, with the most compression and without a name or a time in
# the header, so that the same text always gives the same file.
configure_file(${PROJECT_SOURCE_DIR}/package/changelog.in ${PROJECT_BINARY_DIR}/package/changelog
    @ONLY)
find_program(MODAL_GZIP gzip REQUIRED)
set(MODAL_COMPRESSED)
foreach(source ${PROJECT_SOURCE_DIR}/modalrepl.1 ${PROJECT_SOURCE_DIR}/modalfmt.1 ${PROJECT_SOURCE_DIR}/modalprove.1
        ${PROJECT_BINARY_DIR}/package/changelog)
    get_filename_component(name ${source} NAME)
    set(compressed ${PROJECT_BINARY_DIR}/package/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${MODAL_GZIP} -9 -n -c ${source} > ${compressed}
        DEPENDS ${source} VERBATIM)
    list(APPEND MODAL_COMPRESSED ${compressed})
endforeach()
add_custom_target(compressed ALL DEPENDS ${MODAL_COMPRESSED})
list(FILTER MODAL_COMPRESSED INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${MODAL_COMPRESSED} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright
    COMPONENT programs)

include(${CMAKE_CURRENT_LIST_DIR}/librarypackage.cmake)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "modalrepl")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${MODAL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reader, checker and converter for multi-agent modal logic formulas")
# One line per line of the package description; an empty line separates paragraphs.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "modalrepl reads commands from standard input: formulas of multi-agent"
    "modal logic built from propositional variables, the constants TRUE and"
    "FALSE, negation, conjunction, disjunction, implication, equivalence, and"
    "box and diamond modalities of agents named by identifiers or numbers. It"
    "writes each formula back in fully parenthesised prefix notation, which"
    "shows how precedence, associativity and agent indices were read."
    ""
    "Formulas can be stored in meta-variables and reused, and NNF( f ) gives"
    "the negation normal form of a formula. Syntax errors are reported with"
    "the offending token, and the session goes on with the next command. The"
    "manual page modalrepl(1) describes the language."
    ""
    "modalfmt reads files in the same language, reports each error with its"
    "file, line, column and a caret, and writes the formulas in prefix, infix,"
    "Unicode, LaTeX, TPTP, Graphviz or JSON notation (modalfmt(1))."
)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MODAL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "math")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")

# The shared-library dependencies are read off the binary by dpkg-shlibdeps (package
# dpkg-dev); without it they are named explicitly.
find_program(MODAL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MODAL_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    if(MODAL_STATIC_CXX_RUNTIME)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
    else()
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    endif()
endif()

# Packed from the components named here only, as one package.
set(CPACK_COMPONENTS_ALL programs)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

include(CPack)
