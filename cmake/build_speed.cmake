# Unity builds: a target's sources are compiled in batches, one translation
# unit per ZOLV_UNITY_BATCH files, so the heavy shared headers (Qt, the JSON
# library, GoogleTest) are parsed once per batch instead of once per file.
# Every source of the target takes part, new files too (the targets glob their
# folders); a file whose file-local names clash with another file's is left
# out with the source property SKIP_UNITY_BUILD_INCLUSION. -DZOLV_UNITY=OFF
# compiles file by file (to find such a clash, or to rebuild one file fast).
option(ZOLV_UNITY "Compile the large targets in batches of sources (unity build)" ON)
set(ZOLV_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

function(zolv_unity)
  # The fuzzing build (clang) and the Windows cross-build compile file by file.
  if(NOT ZOLV_UNITY OR ZOLV_FUZZ OR ZOLV_ENGINE_ONLY)
    return()
  endif()
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
        UNITY_BUILD_BATCH_SIZE ${ZOLV_UNITY_BATCH})
    endif()
  endforeach()
endfunction()

# Test code is compiled at -O1 in the optimised builds: the code under test
# (the engine and the client libraries) keeps its own optimisation, and the
# tests' own code, mostly set-up and checks, compiles much faster while
# running about as fast. An empty ZOLV_TEST_CODE_OPT keeps the build type's.
#
# In the sanitized build the code under test (the engine, the client's layer
# libraries, the test servers) is instrumented; the tests' own code is compiled
# plainly at -O0 (it still runs on the sanitizers' allocator and reports):
# instrumenting and optimising GoogleTest's expansions doubled the time of that
# build for checks of code that is not the product's.
set(ZOLV_TEST_CODE_OPT "-O1" CACHE STRING "Optimisation flag of the test code in optimised builds")
function(zolv_test_code)
  if(ZOLV_SANITIZE)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -fno-sanitize=all -O0)
    endforeach()
    return()
  endif()
  if(ZOLV_TEST_CODE_OPT STREQUAL "")
    return()
  endif()
  foreach(target ${ARGN})
    # GCC 12 at -O1 reports maybe-uninitialized inside the JSON library's
    # moves (it inlines less and loses track); at -O3 and -O0 it does not.
    target_compile_options(${target} PRIVATE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${ZOLV_TEST_CODE_OPT} $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>>)
  endforeach()
endfunction()
