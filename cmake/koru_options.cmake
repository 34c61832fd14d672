# One place for the compile options of every target.

# Whether the programs link libstdc++ and glibc (libc.so.6) through a linker
# that knows --push-state: only then can koru_program name them first.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <cstddef>
#include <features.h>
#if !defined(__GLIBC__) || !defined(__GLIBCXX__)
#error not glibc and libstdc++
#endif
int main() { return 0; }
]] KORU_GLIBC_AND_LIBSTDCXX)
include(CheckLinkerFlag OPTIONAL RESULT_VARIABLE have_check_linker_flag)
set(KORU_GLIBC_LINK_ORDER ${KORU_GLIBC_AND_LIBSTDCXX})
if(KORU_GLIBC_LINK_ORDER AND have_check_linker_flag)
  check_linker_flag(CXX "LINKER:--push-state,--no-as-needed,--pop-state" KORU_LINKER_PUSH_STATE)
  set(KORU_GLIBC_LINK_ORDER ${KORU_LINKER_PUSH_STATE})
endif()
# -ffp-contract=off: fused multiply-add would change single-precision results
# that the programs compare against fixed thresholds. Never fast-math.
function(koru_set_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wno-unused-parameter -ffp-contract=off -fno-fast-math)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A library made of every .cpp in the calling folder except main.cpp and
# the files named after EXCLUDE, linked to the libraries named after DEPS.
# Position-independent, so that a shared object (the Python module) can link
# it as the programs do.
function(koru_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    koru_set_options(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# A program: the folder's main.cpp linked to the folder library.
function(koru_program exe lib)
  add_executable(${exe} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  koru_set_options(${exe})
  target_link_libraries(${exe} PRIVATE ${lib})
  # Programs go to the top of the build folder: build/loopcheck, build/koru.
  # The plugins (platform/plugin.h) call the platform functions of the
  # program: it exports them.
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} ENABLE_EXPORTS ON)
  get_property(plugins GLOBAL PROPERTY KORU_PLUGINS)
  if(plugins)
    add_dependencies(${exe} ${plugins})
  endif()
  # The dynamic loader looks each symbol up in the libraries in the order
  # they are named: the C++ and C libraries, where nearly all of them are,
  # come first (a tenth of the start-up of a program). The names are those
  # of libstdc++ and glibc with a GNU-style linker; elsewhere the default
  # order stands.
  if(KORU_GLIBC_LINK_ORDER)
    target_link_options(${exe} PRIVATE "LINKER:--push-state,--no-as-needed,-lstdc++,-l:libc.so.6,--pop-state")
  endif()
  install(TARGETS ${exe} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY KORU_PROGRAMS ${exe})
endfunction()
