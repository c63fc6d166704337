# Factory presets. Per user (the default), into the folder the plug-in reads:
# <prefix>/.local/share/Morlane/Pulsane v3/Presets/Factory, with an empty "User"
# folder beside it (existing user presets are left alone). A system install puts
# them under <prefix>/share for packagers, who arrange the per-user copy.
if(TARGET pulsane_factory_presets)
  # Chosen when installing, with the rest of the layout (cmake/install.cmake).
  set(PULSANE_PRESET_INSTALL_DIR "${PULSANE_PRESETS_INSTALL_DIR}")
  install(DIRECTORY "${PULSANE_FACTORY_PRESET_DIR}/"
          DESTINATION "${PULSANE_PRESET_INSTALL_DIR}/Factory"
          COMPONENT presets
          FILES_MATCHING PATTERN "*.ml")
  install(DIRECTORY DESTINATION "${PULSANE_PRESET_INSTALL_DIR}/User" COMPONENT presets)
endif()
