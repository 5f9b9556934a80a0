# Every target of the project is built with the same warnings; a warning is a
# defect to mend, not noise to live with.
add_library(orvexa_warnings INTERFACE)
if(MSVC)
  target_compile_options(orvexa_warnings INTERFACE /W4)
else()
  target_compile_options(orvexa_warnings INTERFACE -Wall -Wextra)
endif()
