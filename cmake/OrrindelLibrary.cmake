# Every folder of the core is one static library made of the sources it holds,
# so adding a file needs no change here.
function(orrindel_library name folder)
    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARGN})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
endfunction()

# One test executable per folder of tests (plus any MORE_FOLDERS); each of its test suites is one
# CTest test named after the suite (`ctest -R <Suite>`), its cases run in one process. OWN_MAIN: the folder brings its own main (for one that needs an event loop) instead
# of GoogleTest's.
function(orrindel_tests name folder)
    cmake_parse_arguments(T "OWN_MAIN" "" "LIBS;LABELS;MORE_FOLDERS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    foreach(more ${T_MORE_FOLDERS})
        file(GLOB found CONFIGURE_DEPENDS "${more}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    if(T_OWN_MAIN)
        target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    endif()
    orrindel_register_suites(${name} "${T_LABELS}")
endfunction()

# Registers the test suites of a built GoogleTest executable with CTest: they are listed right
# after each build, and CTest reads the list when it starts (a test <name>_NOT_BUILT fails until
# the executable is built).
function(orrindel_register_suites name labels)
    set(suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
    set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}> -D OUTPUT=${suites}
            "-D LABELS=${labels}" -P ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake
        BYPRODUCTS ${suites}
        VERBATIM)
    file(WRITE "${include}"
        "if(EXISTS \"${suites}\")\n  include(\"${suites}\")\nelse()\n"
        "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
