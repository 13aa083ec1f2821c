# One interface target carries the project's warning flags; every own target links it.
# Third-party headers come in as SYSTEM includes, so their warnings stay out.
add_library(vorn_warnings INTERFACE)
target_compile_options(vorn_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wold-style-cast -Wsuggest-override)
option(VORN_WERROR "Treat warnings as errors (always on when the CI variable is set)" OFF)
if(VORN_WERROR OR (DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL ""))
    target_compile_options(vorn_warnings INTERFACE -Werror)
endif()
