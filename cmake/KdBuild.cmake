# Build settings and helper functions shared by every folder.

option(KD_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KD_TSAN "Build with ThreadSanitizer" OFF)
option(KD_BUILD_BENCHMARKS "Build the benchmarks in bench/" ON)
# CI turns warnings into errors; a local build keeps going while work is in
# progress.
option(KD_WERROR "Treat compiler warnings as errors" OFF)

find_program(KD_CCACHE ccache)
if(KD_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${KD_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KD_CCACHE})
endif()

add_compile_options(-Wall -Wextra)
if(KD_WERROR)
    add_compile_options(-Werror)
endif()

if(KD_SANITIZE AND KD_TSAN)
    message(FATAL_ERROR "KD_SANITIZE and KD_TSAN cannot be combined")
endif()
if(KD_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(KD_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

set(KD_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's interpreter, which has numpy, scipy, h5py and vtk")

# Adds each listed folder (relative to the current source folder) that has a
# CMakeLists.txt.
function(kd_add_folders)
    foreach(folder IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt, in name order.
function(kd_add_all_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# kd_library(<name> [SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A non-GUI library. Its target is remembered so that kd-tool links it.
function(kd_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    set_property(GLOBAL APPEND PROPERTY KD_LIBRARIES ${name})
endfunction()

include(KdTesting)
