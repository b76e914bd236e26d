# Strict warnings for our own code only; third-party headers come in as SYSTEM includes.
add_library(redline_warnings INTERFACE)
target_compile_options(redline_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wshadow=local -Wnon-virtual-dtor
  $<$<BOOL:${REDLINE_WERROR}>:-Werror>
  # GCC 12 reports false -Wrestrict/-Wstringop-overflow hits inside libstdc++'s
  # std::string at -O3 (GCC bug 105329); they are not in our code.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-stringop-overflow>)
