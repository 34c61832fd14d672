# Included from the top-level CMakeLists.txt before any target when
# KORU_FUZZ is on: every library is instrumented for libFuzzer's coverage
# (fuzzer-no-link) and built with AddressSanitizer and
# UndefinedBehaviorSanitizer, so that the fuzz targets in fuzz/ link the very
# libraries the programs use. The programs and tests of such a build run
# under the same sanitizers (scripts/sanitize.sh uses one build for both).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KORU_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
