# Helpers shared by the module, test and benchmark folders.

# vk_add_qtest(<name> SOURCES <files...> LIBS <targets...> [WIDGETS])
# Builds one QtTest executable and registers it with CTest. Every test runs
# under the offscreen platform, so no display is needed.
function(vk_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(asan_options "detect_leaks=1:abort_on_error=0:strict_string_checks=1")
    # Settings, caches and data that Qt writes for the user (file-dialog
    # history among them) go to the test's own folder in the build tree.
    set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_DATA_HOME=${home}/data;QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;ASAN_OPTIONS=${asan_options};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1"
        TIMEOUT 300)
endfunction()

# vk_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(vk_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()
