# What `cmake --install` puts where, and the Debian package built by `cpack -G DEB` in the build
# folder. An installation has two components: `programs`, the programs and their manual pages,
# and `library`, what another program needs to build on the library. The Debian package holds
# the programs alone.

install(TARGETS modalrepl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/modalrepl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT programs)

include(${CMAKE_CURRENT_LIST_DIR}/librarypackage.cmake)

set(MODAL_PACKAGE_MAINTAINER "modalrepl maintainers <maintainers@modalrepl.invalid>"
    CACHE STRING "Maintainer field of the Debian package: name <e-mail address>")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "modalrepl")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${MODAL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console reader and pretty-printer for multi-agent modal logic formulas")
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
