# The Debian package, built from the release tree by scripts/package.sh with
# CPack: pulsane-v3_<version>_<arch>.deb holding exactly the system layout's
# install under /usr (the plug-ins in /usr/lib/vst3 and /usr/lib/lv2, the
# programs in /usr/bin, the factory presets in /usr/share/Morlane, the desktop
# entry, icon, man pages, copyright and changelog), stripped, with its
# dependencies computed from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pulsane-v3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Morlane)
set(CPACK_PACKAGE_CONTACT "Morlane <packages@morlane.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morlane <packages@morlane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tempo-synchronised envelope sequencer (VST3, LV2, Standalone)")
# The long description, under the summary line; CPack indents it and marks the
# empty line as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pulsane v3 multiplies audio, sample by sample, by an envelope that a
32-step sequencer draws in time with the host's transport: gates, chops,
pumps and swells with swing, shape, lag and depth, eight patterns per
instance.

This package holds the VST3 and LV2 plug-ins, the Standalone application
(pulsane-v3: live input or a looped audio file under its own transport),
the offline render tool (pulsane-render) and the factory presets.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://morlane.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The framework opens the X11 libraries of its windows while running
# (dlopen), which dpkg-shlibdeps cannot see; the desktop's own file dialog is
# used when there is one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity | kdialog")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# Installed as `cmake --install` with DESTDIR and the prefix /usr, so the
# desktop entry names /usr/bin/pulsane-v3.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_INSTALL_DIRECTORY pulsane-v3)
include(CPack)
