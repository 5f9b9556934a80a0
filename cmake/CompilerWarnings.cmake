# Every target of the project is built with the same warnings; a warning is a
# defect to mend, not noise to live with. ORVEXA_WERROR makes them errors, as
# every preset and so ./test does.
add_library(orvexa_warnings INTERFACE)
if(MSVC)
  target_compile_options(orvexa_warnings INTERFACE /W4 $<$<BOOL:${ORVEXA_WERROR}>:/WX>)
else()
  # Shadowed names and silent changes of sign or range hide real mistakes in
  # code that handles register numbers, byte counts and tick arithmetic.
  target_compile_options(orvexa_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion
                         -Wsign-conversion $<$<BOOL:${ORVEXA_WERROR}>:-Werror>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports overlapping copies inside its own std::string at -O3
    # where there are none; the warning stays shown, it does not fail the build.
    target_compile_options(orvexa_warnings INTERFACE -Wno-error=restrict)
  endif()
endif()
