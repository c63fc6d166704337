# Framework configuration shared by every target that compiles JUCE modules.
set(PULSANE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    # JACK as a device type of the Standalone (the framework opens libjack at run
    # time; the Standalone links it for the transport); its client, and so its
    # ports ("Pulsane v3:out_1"), carry the product's name.
    JUCE_JACK=1
    "JUCE_JACK_CLIENT_NAME=\"Pulsane v3\""
    JUCE_ALSA=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Debug builds of the framework print its version on the console at start;
    # the tools' output stays what the user asked for in every build.
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1)

# Debian's framework package always uses the system's zlib, libpng and libjpeg.
pkg_check_modules(PULSANE_SYSTEM_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
# FLAC reading and writing through Debian's libFLAC: the framework's package
# carries no copy of the codec, so JUCE_INCLUDE_FLAC_CODE=0 makes it use the
# system's headers and library.
pkg_check_modules(PULSANE_SYSTEM_FLAC REQUIRED IMPORTED_TARGET flac)
# Ogg Vorbis reading (the render tool's input) through Debian's libvorbis for
# the same reason: JUCE_INCLUDE_OGGVORBIS_CODE=0 takes the system's codec. The
# framework's own MP3 decoder needs no library. Both live in the audio formats
# module, which only the Standalone and the tools link: the VST3 and LV2
# modules contain neither (nothing in them refers to a file format).
pkg_check_modules(PULSANE_SYSTEM_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)

# Compiles the given JUCE modules into a static library once and exports their
# include paths and definitions (not their sources) to whoever links it.
function(pulsane_add_juce_static_library target)
  cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
  target_link_libraries(${target}
    PRIVATE ${ARG_MODULES}
    PUBLIC juce::juce_recommended_config_flags PkgConfig::PULSANE_SYSTEM_IMAGE_LIBS PkgConfig::PULSANE_SYSTEM_FLAC
           PkgConfig::PULSANE_SYSTEM_VORBIS)
  target_compile_definitions(${target}
    PUBLIC ${PULSANE_JUCE_DEFINITIONS} ${ARG_DEFINITIONS}
    INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_include_directories(${target}
    INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
  pulsane_framework_sanitizer_exceptions(${target})
endfunction()

# The framework modules the engine may use (core and audio basics), compiled
# into `target`, which shows its users those two modules alone: its include
# folder holds links to just them, so an engine source that includes any other
# module of the framework does not compile. The modules' sources are taken
# away from the framework's own targets, so that every other library linking
# them (the rest of the framework) builds on this one instead of compiling the
# two modules again.
function(pulsane_add_juce_engine_library target)
  set(modules juce_core juce_audio_basics)
  set(sources "")
  foreach(module IN LISTS modules)
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    list(APPEND sources ${module_sources})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target}
    PRIVATE juce::juce_audio_basics
    PUBLIC juce::juce_recommended_config_flags)
  target_compile_definitions(${target}
    PUBLIC ${PULSANE_JUCE_DEFINITIONS}
    INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  get_target_property(module_path juce::juce_core INTERFACE_JUCE_MODULE_PATH)
  set(view "${CMAKE_BINARY_DIR}/include/${target}")
  file(MAKE_DIRECTORY "${view}")
  foreach(module IN LISTS modules)
    file(CREATE_LINK "${module_path}/${module}" "${view}/${module}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} INTERFACE "${view}")
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
  set_property(TARGET ${modules} PROPERTY INTERFACE_SOURCES "")
endfunction()

# Warnings for our own sources only (the framework's sources are compiled with
# the framework's own settings inside the static libraries).
function(pulsane_warnings target)
  target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-c++98-compat-extra-semi)
  endif()
endfunction()
