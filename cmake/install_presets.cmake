# Factory presets. Per user (the default), into the folder the plug-in reads:
# <prefix>/.local/share/Morlane/Pulsane v3/Presets/Factory, with an empty "User"
# folder beside it (existing user presets are left alone). A system install puts
# them under <prefix>/share for packagers, who arrange the per-user copy.
if(TARGET pulsane_factory_presets)
  if(PULSANE_SYSTEM_INSTALL)
    set(PULSANE_PRESET_INSTALL_DIR "share/Morlane/Pulsane v3/Presets")
  else()
    set(PULSANE_PRESET_INSTALL_DIR ".local/share/Morlane/Pulsane v3/Presets")
  endif()
  install(DIRECTORY "${PULSANE_FACTORY_PRESET_DIR}/"
          DESTINATION "${PULSANE_PRESET_INSTALL_DIR}/Factory"
          COMPONENT presets
          FILES_MATCHING PATTERN "*.ml")
  install(DIRECTORY DESTINATION "${PULSANE_PRESET_INSTALL_DIR}/User" COMPONENT presets)
endif()
