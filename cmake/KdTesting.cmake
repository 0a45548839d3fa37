# Test helpers. Every test is a GoogleTest program registered with CTest and
# carries the label of its area (core, scan, tpx, vis, model, gui, rebar,
# project, lua); tests that need a display carry "gui" as well.

find_package(GTest REQUIRED)
include(GoogleTest)

set(KD_TEST_DATA_DIR ${PROJECT_SOURCE_DIR}/tests/data)

# kd_test(<name> LABELS ... SOURCES ... [LIBS ...])
function(kd_test name)
    cmake_parse_arguments(ARG "" "" "LABELS;SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kd_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE KD_PYTHON="${KD_PYTHON}")
    foreach(sanitizer tsan asan)
        if(sanitizer IN_LIST ARG_LABELS)
            set_property(GLOBAL APPEND PROPERTY KD_${sanitizer}_TESTS ${name})
        endif()
    endforeach()
    # Each GUI test gets an X server of its own, started for it alone: the
    # pointer, the keyboard focus and the screen's pixels are then its own,
    # and tests that type, click or read the screen run side by side.
    if("gui" IN_LIST ARG_LABELS)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
            ${PROJECT_SOURCE_DIR}/tests/support/own_x_display)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    # The labels are set by a script of our own that runs after discovery:
    # through gtest_discover_tests' PROPERTIES a second label would turn into
    # a property name.
    set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_script}
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# kd_test_paths(<target> <NAME> <path> [<NAME> <path> ...])
# Gives the target's sources each path of the build as a string define NAME,
# relative to the build folder; KdTest::BuildPath(NAME) makes it whole. An
# absolute path in a define would make the objects of every clone differ and
# miss the compiler cache.
function(kd_test_paths target)
    set(definitions)
    while(ARGN)
        list(POP_FRONT ARGN name path)
        list(APPEND definitions ${name}="$<PATH:RELATIVE_PATH,${path},${PROJECT_BINARY_DIR}>")
    endwhile()
    target_compile_definitions(${target} PRIVATE ${definitions})
endfunction()

# kd_script_test(<name> LABELS ... COMMAND ...)
# A test that runs a command (a Python cross-check, a kd-tool run).
function(kd_script_test name)
    cmake_parse_arguments(ARG "" "" "LABELS;COMMAND" ${ARGN})
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# Called last by the root CMakeLists: one target per sanitizer that builds the
# tests carrying its label, so a sanitizer build compiles nothing else.
function(kd_add_sanitizer_targets)
    foreach(sanitizer tsan asan)
        get_property(tests GLOBAL PROPERTY KD_${sanitizer}_TESTS)
        add_custom_target(${sanitizer}_tests)
        if(tests)
            add_dependencies(${sanitizer}_tests ${tests})
        endif()
    endforeach()
endfunction()
