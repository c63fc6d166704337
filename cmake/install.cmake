# Installation.
#
# Per user (what scripts/install.sh does): the prefix is the home folder.
#   cmake --install build/release --prefix "$HOME"
#     ~/.vst3/Pulsane v3.vst3      the VST3 bundle
#     ~/.lv2/Pulsane v3.lv2        the LV2 bundle
#     ~/.local/bin/pulsane-v3      the Standalone application
#     ~/.local/bin/pulsane-render  the offline render tool
#     ~/.local/share/Morlane/Pulsane v3/Presets  the factory presets
#     ~/.local/share/applications, icons/hicolor, man/man1  the desktop entry,
#                                  the icon and the man pages
#
# System-wide, for packagers: any other prefix, such as /usr (DESTDIR works as
# usual). PULSANE_INSTALL_LAYOUT=user or system (a cache variable, or the
# environment variable of that name at install time) overrides the choice.
#   cmake --install build/release --prefix /usr
#     /usr/lib/vst3/Pulsane v3.vst3, /usr/lib/lv2/Pulsane v3.lv2,
#     /usr/bin/pulsane-v3, /usr/bin/pulsane-render,
#     /usr/share/Morlane/Pulsane v3/Presets, the desktop entry, icon and man
#     pages under /usr/share, and /usr/share/doc/pulsane-v3 (copyright, changelog)
set(PULSANE_INSTALL_LAYOUT auto CACHE STRING "Install layout: auto (per user when the prefix is the home folder), user or system")
set_property(CACHE PULSANE_INSTALL_LAYOUT PROPERTY STRINGS auto user system)

# The layout is chosen when installing, not when configuring, so one build tree
# installs either way: the destinations below are expanded by the install
# script from the variables this first rule sets.
set(PULSANE_LAYOUT_CODE [[
  set(PULSANE_LAYOUT "$ENV{PULSANE_INSTALL_LAYOUT}")
  if(NOT PULSANE_LAYOUT)
    set(PULSANE_LAYOUT "@PULSANE_INSTALL_LAYOUT@")
  endif()
  if(PULSANE_LAYOUT STREQUAL "auto")
    file(REAL_PATH "${CMAKE_INSTALL_PREFIX}" pulsane_prefix)
    file(REAL_PATH "$ENV{HOME}" pulsane_home)
    if(pulsane_prefix STREQUAL pulsane_home)
      set(PULSANE_LAYOUT user)
    else()
      set(PULSANE_LAYOUT system)
    endif()
  endif()
  if(PULSANE_LAYOUT STREQUAL "user")
    set(PULSANE_VST3_DIR .vst3)
    set(PULSANE_LV2_DIR .lv2)
    set(PULSANE_BIN_DIR .local/bin)
    set(PULSANE_PRESETS_DIR ".local/share/Morlane/Pulsane v3/Presets")
    set(PULSANE_SHARE_DIR .local/share)
  elseif(PULSANE_LAYOUT STREQUAL "system")
    set(PULSANE_VST3_DIR lib/vst3)
    set(PULSANE_LV2_DIR lib/lv2)
    set(PULSANE_BIN_DIR bin)
    set(PULSANE_PRESETS_DIR "share/Morlane/Pulsane v3/Presets")
    set(PULSANE_SHARE_DIR share)
  else()
    message(FATAL_ERROR "PULSANE_INSTALL_LAYOUT must be auto, user or system, not '${PULSANE_LAYOUT}'")
  endif()
  message(STATUS "Pulsane v3: ${PULSANE_LAYOUT} layout under ${CMAKE_INSTALL_PREFIX}")
]])
string(CONFIGURE "${PULSANE_LAYOUT_CODE}" PULSANE_LAYOUT_CODE @ONLY)
install(CODE "${PULSANE_LAYOUT_CODE}" ALL_COMPONENTS)
set(PULSANE_VST3_INSTALL_DIR [[${PULSANE_VST3_DIR}]])
set(PULSANE_LV2_INSTALL_DIR [[${PULSANE_LV2_DIR}]])
set(PULSANE_BIN_INSTALL_DIR [[${PULSANE_BIN_DIR}]])
# Where the factory presets go: the per-user preset folder the plug-in reads,
# or share/ under a system prefix.
set(PULSANE_PRESETS_INSTALL_DIR [[${PULSANE_PRESETS_DIR}]])

# The Standalone's file name carries the product name with its space; on the
# command line it is the conventional lower-case name.
set(PULSANE_STANDALONE_COMMAND pulsane-v3)

if(PULSANE_BUILD_PLUGIN)
  # Hosts load the bundles' modules; nothing in them is run as a program.
  # The factory presets the bundles carry are installed with the presets
  # (cmake/install_presets.cmake), as the layout wants them.
  install(DIRECTORY "$<TARGET_FILE_DIR:PulsaneV3_VST3>/../../"
          DESTINATION "${PULSANE_VST3_INSTALL_DIR}/Pulsane v3.vst3"
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          COMPONENT plugin
          PATTERN "Presets" EXCLUDE)
  install(DIRECTORY "$<TARGET_FILE_DIR:PulsaneV3_LV2>/"
          DESTINATION "${PULSANE_LV2_INSTALL_DIR}/Pulsane v3.lv2"
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          COMPONENT plugin
          PATTERN "Presets" EXCLUDE)
  install(PROGRAMS "$<TARGET_FILE:PulsaneV3_Standalone>"
          DESTINATION "${PULSANE_BIN_INSTALL_DIR}"
          RENAME "${PULSANE_STANDALONE_COMMAND}"
          COMPONENT plugin)
  # A stripping install (cmake --install --strip, and the Debian package) strips
  # these too, as Debian does: what install(TARGETS) would do for targets of
  # our own.
  set(PULSANE_STRIP_CODE [[
    if(CMAKE_INSTALL_DO_STRIP AND EXISTS "@CMAKE_STRIP@")
      set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
      execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note --strip-unneeded
                              "${root}/${PULSANE_VST3_DIR}/Pulsane v3.vst3/Contents/x86_64-linux/Pulsane v3.so"
                              "${root}/${PULSANE_LV2_DIR}/Pulsane v3.lv2/libPulsane v3.so"
                      COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                              "${root}/${PULSANE_BIN_DIR}/@PULSANE_STANDALONE_COMMAND@"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ]])
  string(CONFIGURE "${PULSANE_STRIP_CODE}" PULSANE_STRIP_CODE @ONLY)
  install(CODE "${PULSANE_STRIP_CODE}" COMPONENT plugin)
endif()

if(PULSANE_BUILD_TOOLS AND TARGET pulsane-render)
  install(TARGETS pulsane-render RUNTIME DESTINATION "${PULSANE_BIN_INSTALL_DIR}" COMPONENT tools)
endif()
include(cmake/install_presets.cmake)
include(cmake/install_desktop.cmake)
