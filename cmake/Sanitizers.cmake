# The address and undefined-behaviour sanitizers for the whole build. The
# fuzz targets need them as well, in the code they exercise, and need clang.
if(ORVEXA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR
    "ORVEXA_FUZZ=ON needs clang, whose libFuzzer the fuzz targets use; "
    "configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "
    "(this compiler is ${CMAKE_CXX_COMPILER_ID}).")
endif()

if(ORVEXA_SANITIZE OR ORVEXA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
