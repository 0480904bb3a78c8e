# vexor_library(NAME SOURCES ... DEPS ... [PRIVATE_DEPS ...])
# One small static library per engine or game folder; headers are included as "engine/core/x.h".
function(vexor_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vexor_test(NAME SOURCES ... DEPS ...)
# A GoogleTest program registered with CTest test by test.
function(vexor_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    if(VEXOR_TESTS_O0)
        # Test files are mostly expanded assertion macros: optimising them under the sanitizers costs more
        # compile time than it saves at run time (the code under test keeps its own optimisation level).
        target_compile_options(${name} PRIVATE -O0)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# vexor_embed_text(TARGET SYMBOL FILE)
# Compiles FILE's text into TARGET as `extern const char* const SYMBOL` (namespace vexor::embedded), so a binary carries
# content it cannot run without. The file stays the single source: changing it reconfigures and rebuilds.
function(vexor_embed_text target symbol file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} VEXOR_EMBED_CONTENT)
    if(VEXOR_EMBED_CONTENT MATCHES "\\)vexor_embed\"")
        message(FATAL_ERROR "${file} holds the embedding delimiter")
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp)
    file(WRITE ${out}.tmp "namespace vexor::embedded {\nextern const char* const ${symbol};\nconst char* const ${symbol} = R\"vexor_embed(${VEXOR_EMBED_CONTENT})vexor_embed\";\n}\n")
    file(COPY_FILE ${out}.tmp ${out} ONLY_IF_DIFFERENT)
    target_sources(${target} PRIVATE ${out})
endfunction()
