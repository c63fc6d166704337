# The Standalone in the desktop's application menus: its desktop entry, its
# icon (the SVG and the PNG sizes rendered at build time) and the man pages,
# per user under ~/.local/share and system-wide under <prefix>/share; the
# system layout also carries the package documentation Debian expects
# (share/doc/pulsane-v3: copyright, changelog.gz). The layout's folders come
# from the first install rule (cmake/install.cmake).
if(NOT PULSANE_BUILD_PLUGIN)
  return()
endif()

# The desktop entry names the installed program by its full path (a per-user
# ~/.local/bin need not be on the desktop session's PATH), quoted as the
# desktop entry format asks when the path holds spaces or other reserved
# characters.
set(PULSANE_DESKTOP_CODE [[
  set(exec "${CMAKE_INSTALL_PREFIX}/${PULSANE_BIN_DIR}/@PULSANE_STANDALONE_COMMAND@")
  if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
    string(REPLACE "\\" "\\\\" exec "${exec}")
  endif()
  string(REPLACE "%" "%%" PULSANE_DESKTOP_EXEC "${exec}")
  # Written under a name of its own for each destination: installs into
  # several prefixes may run at once (the tests do).
  string(MD5 unique "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(entry "@CMAKE_CURRENT_BINARY_DIR@/desktop-entry/pulsane-v3-${unique}.desktop")
  configure_file("@PULSANE_DESKTOP_TEMPLATE@" "${entry}" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${PULSANE_SHARE_DIR}/applications" TYPE FILE
       RENAME pulsane-v3.desktop PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${entry}")
  file(REMOVE "${entry}")
  if(PULSANE_LAYOUT STREQUAL "system")
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/pulsane-v3" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         FILES "@PULSANE_COPYRIGHT@" "@PULSANE_CHANGELOG@")
  endif()
]])
string(CONFIGURE "${PULSANE_DESKTOP_CODE}" PULSANE_DESKTOP_CODE @ONLY)
install(CODE "${PULSANE_DESKTOP_CODE}" COMPONENT plugin)

set(PULSANE_SHARE_INSTALL_DIR [[${PULSANE_SHARE_DIR}]])
install(DIRECTORY "${PULSANE_ICON_DIR}/" DESTINATION "${PULSANE_SHARE_INSTALL_DIR}/icons/hicolor" COMPONENT plugin)
install(FILES "${PULSANE_ICON_SVG}" DESTINATION "${PULSANE_SHARE_INSTALL_DIR}/icons/hicolor/scalable/apps"
        COMPONENT plugin)
install(FILES ${PULSANE_MAN_PAGES} DESTINATION "${PULSANE_SHARE_INSTALL_DIR}/man/man1" COMPONENT plugin)
