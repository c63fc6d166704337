# Factory presets. Per user (the default), into the folder the plug-in reads:
# <prefix>/.local/share/Morlane/Pulsane v3/Presets/Factory, with an empty "User"
# folder beside it (existing user presets are left alone). A system install puts
# them under <prefix>/share; it makes no User folder.
#
# Each bundle carries them too, in Presets/Factory of its resources (VST3:
# Contents/Resources/Presets/Factory, LV2: Presets/Factory), so that a bundle
# copied by hand into ~/.vst3 or ~/.lv2 finds them where the per-user copy is
# absent. The build tree's bundles and a per-user install hold copies; in a
# system install (and the Debian package) each bundle's Presets/Factory is a
# relative link to the one folder under <prefix>/share.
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

if(TARGET pulsane_factory_presets AND PULSANE_BUILD_PLUGIN)
  set(PULSANE_BUNDLE_PRESETS_STAMP "${CMAKE_BINARY_DIR}/presets/bundles.stamp")
  set(vst3_presets "${PULSANE_VST3_BUNDLE}/Contents/Resources/Presets/Factory")
  set(lv2_presets "${PULSANE_LV2_BUNDLE}/Presets/Factory")
  add_custom_command(
    OUTPUT "${PULSANE_BUNDLE_PRESETS_STAMP}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${vst3_presets}" "${lv2_presets}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${PULSANE_FACTORY_PRESET_DIR}" "${vst3_presets}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${PULSANE_FACTORY_PRESET_DIR}" "${lv2_presets}"
    COMMAND ${CMAKE_COMMAND} -E touch "${PULSANE_BUNDLE_PRESETS_STAMP}"
    DEPENDS "${CMAKE_BINARY_DIR}/presets/factory.stamp" "$<TARGET_FILE:PulsaneV3_VST3>" "$<TARGET_FILE:PulsaneV3_LV2>"
    COMMENT "Putting the factory presets into the bundles"
    VERBATIM)
  add_custom_target(pulsane_bundle_presets ALL DEPENDS "${PULSANE_BUNDLE_PRESETS_STAMP}")
  add_dependencies(pulsane_bundle_presets pulsane_factory_presets PulsaneV3_VST3 PulsaneV3_LV2)
  foreach(target IN ITEMS pulsane_host_tests pulsane_format_tests pulsane_window_tests pulsane_torture)
    if(TARGET ${target})
      add_dependencies(${target} pulsane_bundle_presets)
    endif()
  endforeach()

  set(PULSANE_BUNDLE_PRESETS_CODE [[
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(shared "${root}/${PULSANE_PRESETS_DIR}/Factory")
    foreach(presets IN ITEMS "${root}/${PULSANE_VST3_DIR}/Pulsane v3.vst3/Contents/Resources/Presets"
                             "${root}/${PULSANE_LV2_DIR}/Pulsane v3.lv2/Presets")
      file(REMOVE_RECURSE "${presets}/Factory")
      file(MAKE_DIRECTORY "${presets}")
      if(PULSANE_LAYOUT STREQUAL "system")
        file(RELATIVE_PATH target "${presets}" "${shared}")
        file(CREATE_LINK "${target}" "${presets}/Factory" SYMBOLIC)
      else()
        file(COPY "@PULSANE_FACTORY_PRESET_DIR@/" DESTINATION "${presets}/Factory"
             FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES_MATCHING PATTERN "*.ml")
      endif()
    endforeach()
  ]])
  string(CONFIGURE "${PULSANE_BUNDLE_PRESETS_CODE}" PULSANE_BUNDLE_PRESETS_CODE @ONLY)
  install(CODE "${PULSANE_BUNDLE_PRESETS_CODE}" COMPONENT presets)
endif()
