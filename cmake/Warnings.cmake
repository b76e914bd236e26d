# Strict warnings for our own code only; third-party headers come in as SYSTEM includes.
add_library(redline_warnings INTERFACE)
target_compile_options(redline_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wshadow=local -Wnon-virtual-dtor
  $<$<BOOL:${REDLINE_WERROR}>:-Werror>)
