# Debian's hardening for the optimised builds that are packaged (Release and
# RelWithDebInfo without a sanitizer): the flags dpkg-buildflags gives with
# every hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all), that
# is fortified string and memory functions, the stack protector, format checks,
# read-only relocations resolved at start (relro and now); Debian's compiler
# makes position-independent executables by itself. Only the hardening flags are taken: the optimisation
# and debug flags stay the build's own. Without dpkg-buildflags (not a Debian
# system) nothing is added.
if(NOT PULSANE_SANITIZER STREQUAL "")
  return()
endif()
find_program(PULSANE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT PULSANE_DPKG_BUILDFLAGS)
  message(STATUS "Pulsane v3: no dpkg-buildflags, built without Debian's hardening flags")
  return()
endif()

function(pulsane_hardening_flags kind pattern out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${PULSANE_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags INCLUDE REGEX "${pattern}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

pulsane_hardening_flags(CPPFLAGS "^-D_FORTIFY_SOURCE=" PULSANE_HARDENING_CPPFLAGS)
pulsane_hardening_flags(CXXFLAGS "^-(fstack-protector|fstack-clash-protection|fcf-protection|Wformat|Werror=format-security)"
                        PULSANE_HARDENING_CXXFLAGS)
pulsane_hardening_flags(LDFLAGS "^-Wl,-z," PULSANE_HARDENING_LDFLAGS)

# One generator expression per flag: a list inside one would be split apart.
set(optimised "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>>")
foreach(flag IN LISTS PULSANE_HARDENING_CPPFLAGS PULSANE_HARDENING_CXXFLAGS)
  add_compile_options("$<${optimised}:${flag}>")
endforeach()
foreach(flag IN LISTS PULSANE_HARDENING_LDFLAGS)
  add_link_options("$<${optimised}:${flag}>")
endforeach()
list(JOIN PULSANE_HARDENING_CPPFLAGS " " shown_cppflags)
list(JOIN PULSANE_HARDENING_CXXFLAGS " " shown_cxxflags)
list(JOIN PULSANE_HARDENING_LDFLAGS " " shown_ldflags)
message(STATUS "Pulsane v3: Debian's hardening flags ${shown_cppflags} ${shown_cxxflags} ${shown_ldflags}")
