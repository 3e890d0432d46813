# Compiler and linker flags of the three builds.
set(ORX_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(ORX_FLAVOUR STREQUAL "i386")
  set(ORX_ARCH_FLAGS -m32 -march=i686)
  set(ORX_MULTIARCH i386-linux-gnu)
elseif(ORX_FLAVOUR STREQUAL "tsan")
  set(ORX_ARCH_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  set(ORX_MULTIARCH x86_64-linux-gnu)
elseif(ORX_FLAVOUR STREQUAL "asan")
  set(ORX_ARCH_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(ORX_MULTIARCH x86_64-linux-gnu)
else()
  message(FATAL_ERROR "unknown ORX_FLAVOUR ${ORX_FLAVOUR}")
endif()

# The fuzz build instruments every object for libFuzzer's coverage feedback.
if(ORX_FUZZ)
  if(NOT ORX_FLAVOUR STREQUAL "asan" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORX_FUZZ needs -DORX_FLAVOUR=asan and clang++ (CMAKE_CXX_COMPILER=clang++-14)")
  endif()
  list(APPEND ORX_ARCH_FLAGS -fsanitize=fuzzer-no-link)
endif()

add_compile_options(${ORX_ARCH_FLAGS} ${ORX_WARNINGS})
add_link_options(${ORX_ARCH_FLAGS})

# Any direct system() call would bypass the sandbox's command runner. With --wrap a call to
# system() becomes a reference to __wrap_system, which nothing defines: the program that
# holds (or loads a library that holds) such a call fails to link.
add_link_options(-Wl,--wrap=system)
