# The fuzzing configuration (-DQVX_FUZZ=ON, clang only, in a build folder of
# its own such as build-fuzz/): every library of the program is compiled with
# libFuzzer's coverage instrumentation and with AddressSanitizer and
# UndefinedBehaviorSanitizer; the harnesses in tests/fuzz link libFuzzer
# itself. Only the simulator, the harnesses and their seeds are built
# besides the libraries.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QVX_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
if(QVX_SANITIZE)
  message(FATAL_ERROR "QVX_FUZZ brings its own sanitizers; leave QVX_SANITIZE off")
endif()

# Undefined behaviour ends the run (libFuzzer then keeps the input) instead
# of printing a line and going on.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
set(QVX_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
