# Test programs: one GoogleTest executable per folder of tests, so that a change to a library
# relinks a handful of programs instead of one per test file. CTest still lists every test case
# on its own (PREFIX.Suite.Name), found by listing the program's tests when ctest starts: a build
# runs nothing, and `ctest -R` or the program's --gtest_filter picks single cases.
find_package(GTest REQUIRED)
include(GoogleTest)

# ravelda_add_test(NAME PREFIX SOURCES... LIBS ... [GUI|CORE] [REGISTER function] [TIMEOUT s]
# [DISPLAY_TESTS regex]):
# one test program. GUI programs get a QApplication on the offscreen platform and the test doubles
# from the shared test main, CORE ones a QCoreApplication; the others use GoogleTest's own main.
# REGISTER names the Register<Library>Classes() function the main calls first, so that stored
# descriptions can name every class of the libraries the program tests. TIMEOUT bounds each case.
function(ravelda_add_test name prefix)
    cmake_parse_arguments(ARG "GUI;CORE" "TIMEOUT;REGISTER;DISPLAY_TESTS" "SOURCES;LIBS" ${ARGN})
    set(support ${PROJECT_SOURCE_DIR}/tests/support)
    if(ARG_GUI)
        add_executable(${name} ${ARG_SOURCES} ${support}/gui_main.cpp)
        target_link_libraries(${name} PRIVATE ravelda_test_seams Qt6::Widgets)
    elseif(ARG_CORE)
        add_executable(${name} ${ARG_SOURCES} ${support}/core_main.cpp)
        target_link_libraries(${name} PRIVATE Qt6::Core)
    else()
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    if(ARG_REGISTER)
        target_compile_definitions(${name} PRIVATE RAVELDA_REGISTER_CLASSES=${ARG_REGISTER})
    endif()
    if(ARG_GUI OR ARG_CORE)
        ravelda_precompile(${name} QT GTEST)
    else()
        ravelda_precompile(${name} GTEST)
    endif()
    target_link_libraries(${name} PRIVATE ravelda_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        RAVELDA_SHARED_DIR="${RAVELDA_SHARED_DIR}"
        RAVELDA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        RAVELDA_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    # Listing runs the program (a sanitizer build on a busy machine starts slowly), hence the
    # generous bound. Parameter values stay out of the names: GoogleTest prints most of them as
    # raw bytes, addresses included, which would rename the tests at every listing.
    gtest_discover_tests(${name}
        TEST_PREFIX "${prefix}."
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 120
        PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    # The environment is a list, which the PROPERTIES above would split into separate arguments;
    # set it on the discovered tests from a file that CTest reads after the discovery.
    set(environment_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    # Cases matching DISPLAY_TESTS start X servers of their own (xvfb-run -a), whose choice of a
    # free display number races with another starting at the same moment: they run one at a time.
    set(display_lock "")
    if(ARG_DISPLAY_TESTS)
        set(display_lock
            "    foreach(t \${${name}_TESTS})\n"
            "        if(t MATCHES \"${ARG_DISPLAY_TESTS}\")\n"
            "            set_tests_properties(\${t} PROPERTIES RESOURCE_LOCK x_display)\n"
            "        endif()\n"
            "    endforeach()\n")
    endif()
    file(WRITE "${environment_file}"
        "if(${name}_TESTS)\n"
        "    set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
        "        ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1\")\n"
        ${display_lock}
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_file}")
endfunction()

# ravelda_folder_tests(NAME PREFIX [GUI|CORE] [REGISTER function] [DISPLAY_TESTS regex] LIBS ...
# [SOURCES ...]): every *_test.cpp of the current folder (plus SOURCES, such as helpers) in the
# one program NAME, whose test cases CTest names PREFIX.Suite.Name. Adding a test file needs no
# edit here.
function(ravelda_folder_tests name prefix)
    cmake_parse_arguments(ARG "GUI;CORE" "REGISTER;DISPLAY_TESTS" "LIBS;SOURCES" ${ARGN})
    set(kind "")
    if(ARG_GUI)
        set(kind GUI)
    elseif(ARG_CORE)
        set(kind CORE)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    set(extra "")
    if(ARG_REGISTER)
        list(APPEND extra REGISTER ${ARG_REGISTER})
    endif()
    if(ARG_DISPLAY_TESTS)
        list(APPEND extra DISPLAY_TESTS ${ARG_DISPLAY_TESTS})
    endif()
    ravelda_add_test(${name} ${prefix} ${kind} ${extra} SOURCES ${tests} ${ARG_SOURCES}
                     LIBS ${ARG_LIBS})
endfunction()
