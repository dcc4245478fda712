# Helpers shared by the module, test and benchmark folders.

# Where the tests keep their scratch files: their temporary folders and the
# settings that Qt saves for them. In memory where the machine has it: each
# file dialog flushes its settings to disk when it goes, a main window has a
# couple of dozen of them, and on a disk that other builds keep busy every
# flush waits for theirs. Empty: the system's temporary folder, and homes in
# the build tree.
if(NOT DEFINED VK_TEST_SCRATCH)
    set(VK_TEST_SCRATCH "")
    if(IS_DIRECTORY /dev/shm)
        execute_process(COMMAND test -w /dev/shm RESULT_VARIABLE shm_not_writable)
        if(shm_not_writable EQUAL 0)
            set(VK_TEST_SCRATCH /dev/shm)
        endif()
    endif()
    set(VK_TEST_SCRATCH "${VK_TEST_SCRATCH}" CACHE PATH "Folder in memory for the tests' scratch files; empty: none")
endif()

# vk_share_qt_pch(<targets...>)
# Every source of the project reads QtCore through some header, and parsing it
# is about a third of a test program's compile time: with VK_PRECOMPILE_QT
# the QtCore headers are compiled once per build, by vk_qt_pch, and the
# libraries, test programs and benchmarks given here reuse them. Only QtCore:
# a source still has to name the headers of the other Qt modules it uses.
function(vk_share_qt_pch)
    if(NOT VK_PRECOMPILE_QT)
        return()
    endif()
    foreach(target ${ARGN})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            target_precompile_headers(${target} REUSE_FROM vk_qt_pch)
        endif()
    endforeach()
endfunction()

# vk_add_qtest(<name> SOURCES <files...> LIBS <targets...> [SCREENS <WxH>...])
# Builds one QtTest executable and registers it with CTest. Every test runs
# under the offscreen platform, so no display is needed. With SCREENS it runs
# once on a screen of each size, as <name>-<WxH>; without, on the platform's
# own screen.
function(vk_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SCREENS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    vk_share_qt_pch(${name})
    # A test includes its own moc output, so the file AUTOMOC adds is empty:
    # loading the precompiled headers would cost it more than they save.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    # The header-only helpers of tests/support (support/trybounds.h).
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set(asan_options "detect_leaks=1:abort_on_error=0:strict_string_checks=1")
    # Settings, caches and data that Qt writes for the user (file-dialog
    # history among them) go to the test's own folder: in the scratch folder
    # where there is one, else in the build tree.
    set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
    set(env "LANG=C.UTF-8;ASAN_OPTIONS=${asan_options};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
    if(VK_TEST_SCRATCH)
        # One folder per build tree, so that builds running their tests at
        # the same time keep apart.
        string(MD5 build_tag "${CMAKE_BINARY_DIR}")
        string(SUBSTRING "${build_tag}" 0 12 build_tag)
        set(home ${VK_TEST_SCRATCH}/vk-tests-${build_tag}/${name}.home)
        list(APPEND env "TMPDIR=${VK_TEST_SCRATCH}")
    endif()
    list(APPEND env "XDG_CONFIG_HOME=${home}/config" "XDG_CACHE_HOME=${home}/cache" "XDG_DATA_HOME=${home}/data")
    if(NOT ARG_SCREENS)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${env}" TIMEOUT 300)
        return()
    endif()
    foreach(screen ${ARG_SCREENS})
        string(REPLACE "x" ";" sides ${screen})
        list(GET sides 0 width)
        list(GET sides 1 height)
        set(config ${CMAKE_CURRENT_BINARY_DIR}/screen-${screen}.json)
        file(WRITE ${config} "{ \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": ${width}, \"height\": ${height}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
        add_test(NAME ${name}-${screen} COMMAND ${name})
        set_tests_properties(${name}-${screen} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${config};${env}" TIMEOUT 300)
    endforeach()
endfunction()

# vk_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(vk_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    vk_share_qt_pch(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()
