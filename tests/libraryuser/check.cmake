# Builds the program shown in a section of the user guide (SECTION) against a copy of the
# library installed from a build folder, runs it and compares what it prints with the output
# block that follows the program there. HOW says how the program finds the library:
# `find_package` (the CMake package, through ./CMakeLists.txt) or `pkg-config`.
#
#   cmake -DHOW=find_package|pkg-config -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK=folder
#         -DLIBDIR=lib -DCXX=compiler [-DOPTIONS=list] [-DGENERATOR=...] [-DPKG_CONFIG=program]
#         -P check.cmake
#
# OPTIONS go to every compile and link, for a library built with sanitizers. SECTION names the
# section (## or ###) of README.md or of a document in docs/, "Using the library" by default.

# Runs a command; fails with its output unless it succeeds.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
        ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}")
    endif()
endfunction()

# The text of the first fenced block that starts at or after `from` in `text`, and where the
# rest after it begins.
function(fencedblock text from infovar blockvar restvar)
    string(SUBSTRING "${text}" ${from} -1 text)
    string(FIND "${text}" "```" open)
    if(open EQUAL -1)
        set(${blockvar} "" PARENT_SCOPE)
        return()
    endif()
    string(SUBSTRING "${text}" ${open} -1 text)
    string(FIND "${text}" "\n" infoend)
    math(EXPR info_length "${infoend} - 3")
    string(SUBSTRING "${text}" 3 ${info_length} info)
    math(EXPR bodystart "${infoend} + 1")
    string(SUBSTRING "${text}" ${bodystart} -1 text)
    string(FIND "${text}" "\n```" close)
    if(close EQUAL -1)
        message(FATAL_ERROR "${DOCUMENT}: a fenced block in \"${SECTION}\" is never closed")
    endif()
    math(EXPR bodylength "${close} + 1")
    string(SUBSTRING "${text}" 0 ${bodylength} body)
    math(EXPR rest "${from} + ${open} + ${bodystart} + ${close} + 4")
    set(${infovar} "${info}" PARENT_SCOPE)
    set(${blockvar} "${body}" PARENT_SCOPE)
    set(${restvar} ${rest} PARENT_SCOPE)
endfunction()

# The section, in README.md or in a document of docs/, up to the next heading of its level or
# a higher one.
if(NOT SECTION)
    set(SECTION "Using the library")
endif()
file(GLOB documents ${SOURCE_DIR}/docs/*.md)
list(SORT documents)
set(section "")
foreach(document ${SOURCE_DIR}/README.md ${documents})
    file(READ ${document} text)
    foreach(level "##" "###")
        string(FIND "${text}" "\n${level} ${SECTION}\n" start)
        if(NOT start EQUAL -1)
            break()
        endif()
    endforeach()
    if(start EQUAL -1)
        continue()
    endif()
    file(RELATIVE_PATH DOCUMENT ${SOURCE_DIR} ${document})
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${text}" ${start} -1 section)
    string(LENGTH "${level} ${SECTION}\n" headinglength)
    string(SUBSTRING "${section}" ${headinglength} -1 body)
    set(end -1)
    foreach(higher "##" "###")
        string(FIND "${body}" "\n${higher} " next)
        if(NOT next EQUAL -1 AND (end EQUAL -1 OR next LESS end))
            set(end ${next})
        endif()
        if(higher STREQUAL level)
            break()
        endif()
    endforeach()
    if(NOT end EQUAL -1)
        math(EXPR end "${end} + ${headinglength}")
        string(SUBSTRING "${section}" 0 ${end} section)
    endif()
    break()
endforeach()
if(section STREQUAL "")
    message(FATAL_ERROR "neither README.md nor docs/ has a section \"${SECTION}\"")
endif()

fencedblock("${section}" 0 info program after)
if(NOT info STREQUAL "cpp" OR program STREQUAL "")
    message(FATAL_ERROR "${DOCUMENT}: the first fenced block of \"${SECTION}\" is not a cpp block")
endif()
fencedblock("${section}" ${after} info expected after)
if(expected STREQUAL "")
    message(FATAL_ERROR "${DOCUMENT}: \"${SECTION}\" shows no output after its program")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(source ${WORK}/example.cpp)
file(WRITE ${source} "${program}")

# Only the library's component: it has to be enough on its own.
set(prefix ${WORK}/prefix)
run("cmake --install ${BUILD_DIR} --component library"
    ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component library)

# Every installed header, included on its own, builds warning-free under the flags a careful
# user sets, -Wshadow among them.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/modalrepl/*.h)
list(SORT headers)
set(headersource ${WORK}/headers.cpp)
file(WRITE ${headersource} "")
foreach(header ${headers})
    file(APPEND ${headersource} "#include <${header}>\n")
endforeach()
set(HEADER_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Werror)

string(JOIN " " options ${OPTIONS})
if(HOW STREQUAL "find_package")
    set(generator)
    if(GENERATOR)
        set(generator -G ${GENERATOR})
    endif()
    run("configuring the example with find_package(modalrepl)"
        ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK}/build ${generator}
        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${options}
        -DCMAKE_EXE_LINKER_FLAGS=${options} -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
        -DCMAKE_PREFIX_PATH=${prefix} -DEXAMPLE=${source} -DHEADERS=${headersource}
        "-DHEADER_WARNINGS=${HEADER_WARNINGS}")
    # Not a copy installed elsewhere on this machine.
    file(STRINGS ${WORK}/build/CMakeCache.txt found REGEX "^modalrepl_DIR:")
    if(NOT found STREQUAL "modalrepl_DIR:PATH=${prefix}/${LIBDIR}/cmake/modalrepl")
        message(FATAL_ERROR "find_package(modalrepl) found another copy: ${found}")
    endif()
    run("building the example" ${CMAKE_COMMAND} --build ${WORK}/build)
    set(example ${WORK}/build/example)
elseif(HOW STREQUAL "pkg-config")
    # Only the installed copy's pkg-config file.
    set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${LIBDIR}/pkgconfig)
    unset(ENV{PKG_CONFIG_PATH})
    foreach(what cflags libs)
        execute_process(COMMAND ${PKG_CONFIG} --${what} modalrepl RESULT_VARIABLE status
            OUTPUT_VARIABLE ${what} ERROR_VARIABLE ${what} OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "pkg-config --${what} modalrepl failed: ${${what}}")
        endif()
        separate_arguments(${what} UNIX_COMMAND "${${what}}")
    endforeach()
    # The language standard too comes from pkg-config's flags alone.
    set(example ${WORK}/example)
    run("compiling the example with pkg-config's flags"
        ${CXX} -Wall -Wextra -Wpedantic -Werror ${OPTIONS} ${source} ${cflags} ${libs} -o ${example})
    # Only compiled: the linker's flags would be an unused argument, an error under clang.
    run("compiling every installed header with pkg-config's flags"
        ${CXX} ${HEADER_WARNINGS} ${OPTIONS} -fsyntax-only ${headersource} ${cflags})
else()
    message(FATAL_ERROR "HOW is '${HOW}', not find_package or pkg-config")
endif()

execute_process(COMMAND ${example} INPUT_FILE /dev/null RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "the example exited with ${status}; it wrote to standard error:\n${err}")
endif()
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "the example printed\n${out}\ninstead of what ${DOCUMENT} shows:\n${expected}")
endif()
message(STATUS "the example of ${DOCUMENT}, \"${SECTION}\", built with ${HOW}, prints what it shows, and "
    "the installed headers build without a warning")
