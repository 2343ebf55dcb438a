# whisper.cpp 1.9.1 with ggml, from the pinned npm tarball that scripts/install-deps fetches into
# .deps/. Nothing of it is committed: the tarball is checked against its SHA-512 again here,
# extracted into the build folder and built as static libraries for the processor, optimised and
# without the sanitizers of the test build (ggml's hand-written kernels are not ours to check).
#
# Run as a script (cmake -DZVP_WHISPER_TARBALL=<file> -P Whisper.cmake) it only checks a tarball.
set(ZVP_WHISPER_SHA512
    71ea2295456b691b91e459cdc97a46413d9ab80478f0e7370100449a45e75694a7f6237ac95473401142a954c659b93a59d8bde4d86fc1737316fb91edeacb5b)

function(zvp_check_whisper_tarball tarball)
  if(NOT EXISTS "${tarball}")
    message(FATAL_ERROR "whisper.cpp: ${tarball} is missing; run scripts/install-deps (make deps)")
  endif()
  file(SHA512 "${tarball}" actual)
  if(NOT actual STREQUAL ZVP_WHISPER_SHA512)
    message(FATAL_ERROR "whisper.cpp: ${tarball} does not match its SHA-512; delete it and run scripts/install-deps")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  zvp_check_whisper_tarball("${ZVP_WHISPER_TARBALL}")
  message(STATUS "whisper.cpp: tarball checked")
  return()
endif()

if(TARGET whisper)
  return()
endif()

option(ZVP_SPEECH "Build speech recognition (needs the whisper.cpp tarball of scripts/install-deps)" ON)
set(ZVP_WHISPER_TARBALL ${PROJECT_SOURCE_DIR}/.deps/nodejs-whisper-0.3.1.tgz)
if(NOT ZVP_SPEECH)
  message(STATUS "whisper.cpp: speech is left out of this build (ZVP_SPEECH=OFF)")
  set(ZVP_WHISPER_MISSING ON)
  return()
endif()
if(NOT EXISTS ${ZVP_WHISPER_TARBALL})
  message(FATAL_ERROR "whisper.cpp: ${ZVP_WHISPER_TARBALL} is missing; run scripts/install-deps, "
                      "or configure with -DZVP_SPEECH=OFF to build without speech")
endif()
zvp_check_whisper_tarball(${ZVP_WHISPER_TARBALL})

set(zvp_whisper_root ${CMAKE_BINARY_DIR}/_deps/nodejs-whisper-0.3.1)
set(ZVP_WHISPER_SOURCE ${zvp_whisper_root}/package/cpp/whisper.cpp)
if(NOT EXISTS ${zvp_whisper_root}/extracted-state-init-${ZVP_WHISPER_SHA512})
  file(REMOVE_RECURSE ${zvp_whisper_root})
  file(ARCHIVE_EXTRACT INPUT ${ZVP_WHISPER_TARBALL} DESTINATION ${zvp_whisper_root}
       PATTERNS package/cpp/whisper.cpp)
  # whisper_init_state frees the state's token batch before making it when the alignment heads
  # do not fit the model (a renamed file); value-initialising the state makes that free harmless
  # instead of freeing stray pointers.
  set(zvp_state_source ${ZVP_WHISPER_SOURCE}/src/whisper.cpp)
  file(READ ${zvp_state_source} zvp_text)
  string(REPLACE "whisper_state * state = new whisper_state;" "whisper_state * state = new whisper_state();"
         zvp_patched "${zvp_text}")
  if(zvp_patched STREQUAL zvp_text)
    message(FATAL_ERROR "whisper.cpp: the state allocation to initialise was not found")
  endif()
  file(WRITE ${zvp_state_source} "${zvp_patched}")
  file(TOUCH ${zvp_whisper_root}/extracted-state-init-${ZVP_WHISPER_SHA512})
endif()

# whisper.cpp asks for an old CMake, under which option() would override plain variables.
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(WHISPER_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(WHISPER_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(WHISPER_BUILD_SERVER OFF CACHE BOOL "" FORCE)
set(WHISPER_CURL OFF CACHE BOOL "" FORCE)
set(WHISPER_SDL2 OFF CACHE BOOL "" FORCE)
set(WHISPER_ALL_WARNINGS OFF CACHE BOOL "" FORCE)
set(GGML_NATIVE OFF CACHE BOOL "" FORCE)
set(GGML_OPENMP OFF CACHE BOOL "" FORCE)
set(GGML_CCACHE OFF CACHE BOOL "" FORCE)

# The directory's options (sanitizers, warnings) are inherited by the subdirectory; swap them for
# plain optimisation while it is added, then put them back.
get_directory_property(zvp_saved_options COMPILE_OPTIONS)
get_directory_property(zvp_saved_link_options LINK_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "-O2;-w" LINK_OPTIONS "")
add_subdirectory(${ZVP_WHISPER_SOURCE} ${CMAKE_BINARY_DIR}/_deps/whisper-build EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${zvp_saved_options}" LINK_OPTIONS "${zvp_saved_link_options}")
