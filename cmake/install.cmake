# Installation. Per user (the default of scripts/install.sh): CMAKE_INSTALL_PREFIX
# is the home folder and the bundle lands in ~/.vst3. For packagers,
# -DPULSANE_SYSTEM_INSTALL=ON with a prefix such as /usr installs into lib/vst3.
option(PULSANE_SYSTEM_INSTALL "Install into <prefix>/lib/vst3 instead of <prefix>/.vst3" OFF)

if(PULSANE_SYSTEM_INSTALL)
  set(PULSANE_VST3_INSTALL_DIR lib/vst3)
else()
  set(PULSANE_VST3_INSTALL_DIR .vst3)
endif()

if(PULSANE_BUILD_PLUGIN)
  install(DIRECTORY "$<TARGET_FILE_DIR:PulsaneV3_VST3>/../../"
          DESTINATION "${PULSANE_VST3_INSTALL_DIR}/Pulsane v3.vst3"
          USE_SOURCE_PERMISSIONS
          COMPONENT plugin)
endif()
include(cmake/install_presets.cmake)
