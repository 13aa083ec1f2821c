# Sanitizer builds (CMakePresets.json names them): VORN_SANITIZE is "address;undefined" or
# "thread". They build at -O1 with frame pointers, so reports carry whole stacks and the
# tests still run at a useful speed. A sanitizer report ends the test that made it: UBSan
# does not recover, and ASan and TSan exit with an error (see tests/sanitizers/).
set(VORN_SANITIZE "" CACHE STRING "Sanitizers to build with: address;undefined, or thread (empty: none)")

if(VORN_SANITIZE)
    if(VORN_SANITIZE STREQUAL "thread")
        set(vorn_sanitize_flags -fsanitize=thread)
        # GCC warns that ThreadSanitizer does not model std::atomic_thread_fence. The only
        # fences are Asio's, in its handler invocation and its reference counts, where a
        # mutex or an acquire-release operation beside them orders the same accesses.
        add_compile_options(-Wno-tsan)
    elseif(VORN_SANITIZE STREQUAL "address;undefined")
        set(vorn_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
        # The library's own bounds and precondition checks (operator[], front(), ...).
        add_compile_definitions(_GLIBCXX_ASSERTIONS)
        # With AddressSanitizer, GCC 12 sees std::regex's inner std::function (cpp-httplib's
        # routes) as maybe uninitialized, a known false warning of that compiler; the normal
        # build keeps the warning.
        add_compile_options(-Wno-maybe-uninitialized)
    else()
        message(FATAL_ERROR "VORN_SANITIZE must be empty, \"address;undefined\" or \"thread\", not \"${VORN_SANITIZE}\"")
    endif()
    add_compile_options(${vorn_sanitize_flags} -O1 -fno-omit-frame-pointer)
    add_link_options(${vorn_sanitize_flags})
endif()

# A convenience for the sanitizer presets, which rebuild everything: ccache when present.
option(VORN_USE_CCACHE "Compile through ccache when it is installed" OFF)
if(VORN_USE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(VORN_CCACHE ccache)
    if(VORN_CCACHE)
        set(CMAKE_C_COMPILER_LAUNCHER ${VORN_CCACHE})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${VORN_CCACHE})
    endif()
endif()
