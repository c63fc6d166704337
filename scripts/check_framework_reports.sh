#!/usr/bin/env bash
# The framework reports failed assertions and leaked objects on the console
# without failing the process: any such line in a debug-checked test log fails
# here, with the lines printed. Let through, each by its exact place, are
# checks that fire inside the framework on input it takes from outside,
# whatever our code does:
# - juce_XmlElement.cpp:72 and :103, its XML parser reading element and
#   attribute names that its own name check then reports (damaged state chunks
#   of the torture run carry such names; the parser goes on as in release);
# - juce_linux_Messaging.cpp:165, its event loop asked to drop a descriptor it
#   no longer watches, which the framework's VST3 host rarely does as a plug-in
#   window closes (nothing else follows);
# - juce_linux_JackAudio.cpp:549, its JACK device told that the server shut
#   down with an error, which is what a server that goes away while playing
#   says (the Standalone's JACK tests stop their server on purpose).
# The plug-in calls its host on the host's own thread only (plugin/vst3/vst3_controller.h),
# so the host's check on the thread of a restart (juce_VST3PluginFormat.cpp:3635) is
# not let through.
#   scripts/check_framework_reports.sh LOG
set -euo pipefail

# A place ends its line, or another thread's output follows it on the same line (the JACK
# library prints its own error without waiting for the assertion's newline).
allowed='(juce_XmlElement\.cpp:(72|103)|juce_linux_Messaging\.cpp:165|juce_linux_JackAudio\.cpp:549)([^0-9]|$)'
if grep -n -E "JUCE Assertion failure|Leaked objects detected" "$1" | grep -v -E "$allowed"; then
  echo "framework assertion or leak reported in $1 (see above)" >&2
  exit 1
fi
