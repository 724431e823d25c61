# Profile-guided optimisation. A second build of the library and the program in this build's
# folder, instrumented, runs one generated session (bench/trainingsession.cpp) and writes a
# profile of the branches it took; the library and the program of this build are compiled
# with it. The instrumented build is brought up to date, and run again when it changed, before
# anything here is compiled, so the profile always matches the sources. It builds its default
# targets: with tests and benchmarks off, those are the library, the program and the trainer.
include(ExternalProject)

set(MODAL_PGO_PROFILE ${CMAKE_BINARY_DIR}/pgo-profile)
string(TOUPPER "${CMAKE_BUILD_TYPE}" modal_build_type)

ExternalProject_Add(pgo-profile
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/pgo-instrumented
    CMAKE_CACHE_ARGS
        -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
        -DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}
        -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
        -DCMAKE_CXX_FLAGS_${modal_build_type}:STRING=${CMAKE_CXX_FLAGS_${modal_build_type}}
        -DBUILD_TESTING:BOOL=OFF
        -DMODAL_BENCH:BOOL=OFF
        -DMODAL_PGO:BOOL=OFF
        -DMODAL_PYTHON:BOOL=OFF
        -DMODAL_PGO_GENERATE:PATH=${MODAL_PGO_PROFILE}
    INSTALL_COMMAND ${CMAKE_COMMAND} -DPROGRAM=<BINARY_DIR>/modalrepl
        -DTRAINER=<BINARY_DIR>/trainingsession -DSESSION=<BINARY_DIR>/session.txt
        -DPROFILE=${MODAL_PGO_PROFILE} -P ${CMAKE_SOURCE_DIR}/cmake/pgo-run.cmake
    BUILD_ALWAYS ON)

foreach(target modal modalrepl)
    add_dependencies(${target} pgo-profile)
    # A source without a function that the session reaches has no profile, which is fine.
    target_compile_options(${target} PRIVATE -fprofile-use=${MODAL_PGO_PROFILE}
        -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
endforeach()
# Each of them is compiled again whenever a new profile is written: a change of the training
# session, or of one source, changes the profile of others.
set_property(SOURCE ${MODAL_SOURCES} ${CMAKE_SOURCE_DIR}/modalrepl/main.cpp APPEND PROPERTY
    OBJECT_DEPENDS ${MODAL_PGO_PROFILE}/ran)
