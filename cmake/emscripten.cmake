# The toolchain of the wasm preset: Emscripten's own, found beside its compiler, with the Python
# that runs the compiler and the folder of the Node modules that it loads. Each is a cache
# variable, set from the environment when given there, else found: the defaults are where
# Debian puts them.
set(MODAL_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN_ROOT}" CACHE PATH
    "Emscripten's folder, which holds cmake/Modules/Platform/Emscripten.cmake")
if(NOT MODAL_EMSCRIPTEN_ROOT)
    find_program(MODAL_EMCC emcc REQUIRED)
    # Debian's emcc is a link into Emscripten's folder.
    get_filename_component(emcc "${MODAL_EMCC}" REALPATH)
    get_filename_component(root "${emcc}" DIRECTORY)
    set(MODAL_EMSCRIPTEN_ROOT "${root}" CACHE PATH
        "Emscripten's folder, which holds cmake/Modules/Platform/Emscripten.cmake" FORCE)
endif()

set(MODAL_EMSDK_PYTHON "$ENV{EMSDK_PYTHON}" CACHE FILEPATH "The Python that runs Emscripten")
if(NOT MODAL_EMSDK_PYTHON)
    if(EXISTS /usr/bin/python3)
        set(MODAL_EMSDK_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python that runs Emscripten" FORCE)
    else()
        find_program(MODAL_EMSDK_PYTHON python3 REQUIRED)
    endif()
endif()

set(MODAL_NODE_PATH "$ENV{NODE_PATH}" CACHE PATH "The Node modules that Emscripten loads")
if(NOT MODAL_NODE_PATH AND EXISTS /usr/share/nodejs)
    set(MODAL_NODE_PATH /usr/share/nodejs CACHE PATH "The Node modules that Emscripten loads" FORCE)
endif()

# For the compiler's runs while CMake configures, and for every compile and link of the build.
set(ENV{EMSDK_PYTHON} "${MODAL_EMSDK_PYTHON}")
set(ENV{NODE_PATH} "${MODAL_NODE_PATH}")
set(CMAKE_CXX_COMPILER_LAUNCHER env "EMSDK_PYTHON=${MODAL_EMSDK_PYTHON}" "NODE_PATH=${MODAL_NODE_PATH}")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})

include("${MODAL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
