# Precompiled headers for the large library headers, parsed again in every
# file otherwise. One pays only where the files include what it holds:
# loading one costs a small file more than it saves, and building one costs
# as much as a large file. So a library or program of three sources or more
# precompiles the VTK, wxWidgets and HDF5 headers that two of its sources or
# more include.
#
# The tests and benchmarks go without: GCC 12 does not keep the standard
# headers that come with GoogleTest's in a precompiled header as system
# headers, and its false -Warray-bounds findings in the std::string code that
# test bodies inline, which it leaves unreported in system headers, then fail
# the warnings-as-errors build.

set(KD_PCH_MIN_SOURCES 3)
set(KD_PCH_MIN_INCLUDERS 2)

# Sets <out> to the VTK, wxWidgets and HDF5 headers that at least
# KD_PCH_MIN_INCLUDERS of the sources include.
function(kd_heavy_includes sources out)
    set(counts "")
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "^#include <(vtk[A-Za-z0-9_]*\\.h|wx/[a-z/]*\\.h|H5Cpp\\.h)>")
        list(REMOVE_DUPLICATES lines)
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^#include (<[^>]*>).*" "\\1" header "${line}")
            list(APPEND counts "${header}")
        endforeach()
    endforeach()
    set(headers "")
    set(distinct ${counts})
    list(REMOVE_DUPLICATES distinct)
    foreach(header IN LISTS distinct)
        set(copies ${counts})
        list(FILTER copies INCLUDE REGEX "^${header}$")
        list(LENGTH copies includers)
        if(NOT includers LESS KD_PCH_MIN_INCLUDERS)
            list(APPEND headers "${header}")
        endif()
    endforeach()
    set(${out} "${headers}" PARENT_SCOPE)
endfunction()

# Called last by the root CMakeLists, when every target and its libraries are
# known.
function(kd_add_precompiled_headers)
    kd_project_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        if(source_dir MATCHES "^${PROJECT_SOURCE_DIR}/(tests|bench)(/|$)")
            continue()
        endif()
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(TRANSFORM sources PREPEND "${source_dir}/" REGEX "^[^/]")
        if(NOT sources)
            continue()
        endif()
        list(LENGTH sources count)
        if(count LESS KD_PCH_MIN_SOURCES)
            continue()
        endif()
        kd_heavy_includes("${sources}" headers)
        if(headers)
            target_precompile_headers(${target} PRIVATE ${headers})
            target_compile_options(${target} PRIVATE -fpch-preprocess)
        endif()
    endforeach()
endfunction()
