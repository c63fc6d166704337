# Use ccache when it is installed; repeated builds (CI, sanitizer trees) become cheap.
find_program(PULSANE_CCACHE ccache)
if(PULSANE_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${PULSANE_CCACHE}" CACHE STRING "")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${PULSANE_CCACHE}" CACHE STRING "")
endif()
