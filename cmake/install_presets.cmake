# Factory presets. Per user (the default), into the folder the plug-in reads:
# <prefix>/.local/share/Morlane/Pulsane v3/Presets/Factory, with an empty "User"
# folder beside it (existing user presets are left alone). A system install puts
# them under <prefix>/share for packagers, who arrange the per-user copy; it
# makes no User folder.
if(TARGET pulsane_factory_presets)
  # Chosen when installing, with the rest of the layout (cmake/install.cmake).
  set(PULSANE_PRESET_INSTALL_DIR "${PULSANE_PRESETS_INSTALL_DIR}")
  install(DIRECTORY "${PULSANE_FACTORY_PRESET_DIR}/"
          DESTINATION "${PULSANE_PRESET_INSTALL_DIR}/Factory"
          COMPONENT presets
          FILES_MATCHING PATTERN "*.ml")
  # The User folder is the user's own: made by a per-user install, never by a
  # system-wide one (no user could write into it there).
  install(CODE [[
    if(PULSANE_LAYOUT STREQUAL "user")
      file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PULSANE_PRESETS_DIR}/User")
    endif()
  ]] COMPONENT presets)
endif()
