# The library as a package for other programs, all of it in the install component `library`:
#   include/modalrepl/...                   the headers, laid out as in src/
#   lib/libmodalrepl.a                      the library
#   lib/cmake/modalrepl/                    find_package(modalrepl) gives the target modalrepl::modal
#   lib/pkgconfig/modalrepl.pc              pkg-config --cflags --libs modalrepl
# A user includes <modalrepl/syntax/parser.h>; the headers include each other with quotes, relative to
# their own folder, so they need no include path of their own.
include(CMakePackageConfigHelpers)

# The headers that only the library's own sources include stay behind: the parser's stacks and
# tables and the solver. The test that builds every installed header fails if one of those is
# ever needed.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/modalrepl
    COMPONENT library FILES_MATCHING PATTERN "*.h"
    PATTERN "deepstack.h" EXCLUDE PATTERN "densetable.h" EXCLUDE PATTERN "plannedstep.h" EXCLUDE
    PATTERN "ksolver.h" EXCLUDE)

install(TARGETS modal EXPORT modalreplTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)

set(MODAL_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/modalrepl)
install(EXPORT modalreplTargets NAMESPACE modalrepl:: DESTINATION ${MODAL_CMAKE_PACKAGE_DIR}
    COMPONENT library)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/modalreplConfig.cmake.in
    ${PROJECT_BINARY_DIR}/modalreplConfig.cmake INSTALL_DESTINATION ${MODAL_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/modalreplConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/modalreplConfig.cmake
    ${PROJECT_BINARY_DIR}/modalreplConfigVersion.cmake
    DESTINATION ${MODAL_CMAKE_PACKAGE_DIR} COMPONENT library)

# The pkg-config file finds the prefix from its own place, so that `cmake --install --prefix`
# and a moved installation are right too.
set(MODAL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH MODAL_PKGCONFIG_TO_PREFIX /prefix/${MODAL_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" MODAL_PKGCONFIG_TO_PREFIX "${MODAL_PKGCONFIG_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/modalrepl.pc.in ${PROJECT_BINARY_DIR}/modalrepl.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/modalrepl.pc DESTINATION ${MODAL_PKGCONFIG_DIR}
    COMPONENT library)
