# Build settings and helper functions shared by every folder.

option(KD_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KD_TSAN "Build with ThreadSanitizer" OFF)
option(KD_BUILD_BENCHMARKS "Build the benchmarks in bench/" ON)
# CI turns warnings into errors; a local build keeps going while work is in
# progress.
option(KD_WERROR "Treat compiler warnings as errors" OFF)

# Every compiler call goes through cmake/compile, which holds the compiler
# cache's configuration (the same for scripts/run, scripts/test and the
# sanitizer builds of any checkout) and writes precompiled headers whole or
# not at all.
find_program(KD_CCACHE ccache)
set(cache -)
if(KD_CCACHE)
    set(cache ${KD_CCACHE})
endif()
set(CMAKE_C_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/compile ${PROJECT_SOURCE_DIR} ${cache})
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})

add_compile_options(-Wall -Wextra)
# Objects built in another checkout are the same, debug information included,
# so that a compiler cache serves every checkout (cmake/compile).
add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${PROJECT_BINARY_DIR} binary_inside)
if(NOT binary_inside)
    add_compile_options(-fdebug-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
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
# A non-GUI library: it may hold wx's value types (base, core) but no window
# code; tests/build checks its link closure.
function(kd_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# kd_chain_program(<executable>)
# The run-time settings of a program that runs the processing chain: its
# OpenMP threads sleep instead of spinning while they wait
# (src/Imaging/PassiveThreadWait.cpp), and the heap keeps the memory of the
# volumes for the next ones (src/Imaging/HeapKeepsVolumes.cpp).
function(kd_chain_program target)
    target_sources(${target} PRIVATE
        ${PROJECT_SOURCE_DIR}/src/Imaging/PassiveThreadWait.cpp
        ${PROJECT_SOURCE_DIR}/src/Imaging/HeapKeepsVolumes.cpp)
endfunction()

# kd_gui_library(<name> [WX_COMPONENTS ...] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library of pc/, the only folder whose code may use wx's windows. Links the
# wx components asked for (core and base unless given) with their include
# folders and flags; no library outside pc/ and no command-line program may
# link it (tests/build checks).
function(kd_gui_library name)
    cmake_parse_arguments(ARG "" "" "WX_COMPONENTS;SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT folder MATCHES "^pc(/|$)")
        message(FATAL_ERROR "kd_gui_library(${name}) outside pc/: ${folder}")
    endif()
    if(NOT ARG_WX_COMPONENTS)
        set(ARG_WX_COMPONENTS core base)
    endif()
    find_package(wxWidgets REQUIRED COMPONENTS ${ARG_WX_COMPONENTS})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_include_directories(${name} SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(${name} PUBLIC ${wxWidgets_DEFINITIONS})
    target_compile_options(${name} PUBLIC ${wxWidgets_CXX_FLAGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} ${wxWidgets_LIBRARIES} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# Sets <out> to every target the project's folders define.
function(kd_project_targets out)
    set(all "")
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${children})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND all ${targets})
    endwhile()
    set(${out} "${all}" PARENT_SCOPE)
endfunction()

# Called last by the root CMakeLists: VTK's module initialisation names its
# header by its path in the build folder, which would make every object of a
# rendering target differ from one checkout to the next; the header is found
# through the include path instead.
function(kd_relocate_vtk_autoinit)
    kd_project_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(definitions ${target} COMPILE_DEFINITIONS)
        if(NOT definitions MATCHES "_AUTOINIT_INCLUDE=")
            continue()
        endif()
        string(REPLACE "\"${CMAKE_BINARY_DIR}/CMakeFiles/" "\"" definitions "${definitions}")
        set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${definitions}")
        target_include_directories(${target} AFTER PRIVATE ${CMAKE_BINARY_DIR}/CMakeFiles)
    endforeach()
endfunction()

# Called last by the root CMakeLists: writes every project target with its
# folder to kd_targets.txt for the link checks of tests/build.
function(kd_write_target_folders)
    set(lines "")
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
        foreach(target IN LISTS targets)
            string(APPEND lines "${target}\t${relative}\n")
        endforeach()
        get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${children})
    endwhile()
    file(WRITE ${PROJECT_BINARY_DIR}/kd_targets.txt "${lines}")
endfunction()

include(KdTesting)
include(KdPrecompile)
