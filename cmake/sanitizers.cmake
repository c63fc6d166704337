# PULSANE_SANITIZER=address builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; PULSANE_SANITIZER=thread with ThreadSanitizer.
if(PULSANE_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PULSANE_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT PULSANE_SANITIZER STREQUAL "")
  message(FATAL_ERROR "PULSANE_SANITIZER must be address, thread or empty")
endif()

# The fuzz targets need coverage instrumentation in the code they reach (the
# product and the framework); only the targets themselves link libFuzzer.
if(PULSANE_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A plug-in module built with a sanitizer leaves the sanitizer's runtime
# undefined: the host that loads it, built the same way, carries the runtime
# and provides it when the module is loaded. The framework links its modules
# with --no-undefined, which such a module cannot satisfy; this lifts it for
# the sanitizer trees only (release builds keep the check).
function(pulsane_sanitized_module target)
  if(NOT PULSANE_SANITIZER STREQUAL "")
    target_link_options(${target} PRIVATE -Wl,-z,undefs)
  endif()
endfunction()

# Framework code that breaks a sanitizer rule we cannot change, exempt from
# that rule alone. Called for every copy of the framework we compile; only the
# copy that hosts plug-ins (the stand-in host of the tests) is concerned.
function(pulsane_framework_sanitizer_exceptions target)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT PULSANE_SANITIZER STREQUAL "address" OR NOT "JUCE_PLUGINHOST_LV2=1" IN_LIST definitions)
    return()
  endif()
  get_target_property(module_path juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
  # UBSan's function check (a call through a pointer to another function type)
  # fails in the framework's LV2 hosting in two places, both as loading any LV2
  # bundle: the bundled C libraries (serd, sord, lilv) call their callbacks
  # with a void* handle where the callbacks take their own handle type, which
  # C allows but C++ (as which the framework compiles them) does not; and the
  # host calls the plug-in's lv2ui_descriptor through a pointer whose return
  # type lacks the const of the entry point's declaration. Neither is ours to
  # change, so those two sources skip that one check; the product's own copy
  # of the framework keeps it.
  set_property(SOURCE "${module_path}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp"
                      "${module_path}/juce_audio_processors/juce_audio_processors.cpp"
    APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=function)
endfunction()

# The framework loads libX11 at run time and unloads it when it shuts down;
# libX11 keeps its locale and error-text tables for the life of the process,
# so once it is unloaded LeakSanitizer reports them as leaks of an unknown
# module. An executable that does not link libX11 itself (the Standalone)
# links it in the ASan tree, so the library stays loaded and its tables
# reachable; real leaks are still found.
function(pulsane_sanitized_x11_executable target)
  if(PULSANE_SANITIZER STREQUAL "address")
    find_package(X11 REQUIRED)
    target_link_libraries(${target} PRIVATE X11::X11)
    target_link_options(${target} PRIVATE -Wl,--no-as-needed)
  endif()
endfunction()
