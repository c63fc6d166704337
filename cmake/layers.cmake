# The product's layers, one static library each, lowest first:
#
#   pulsane_engine   engine/        sequencer data and its value rules, clock, shapes, filters, engine,
#                                   parameter table, state document      framework: core, audio basics
#   pulsane_state    state/         parameter tree, state chunk, presets, preferences
#                                                                        framework: + the rest, no window code
#   pulsane_ui       ui/            palette, fonts, controls, editor content, canvas, menu, preset strip
#   pulsane_plugin   plugin/        the processor and the host-facing editor; the plug-in formats link it
#
# Each layer sees its own headers and those of the layers below it, never one
# above: a layer's include folder holds only links to its own source folder,
# and the include folders of the layers it links come with them. The engine
# sees only the two framework modules it may use. scripts/check_includes.sh
# checks every #include line against the same table (see README).

# Gives `target` an include folder in which only the given source folders are
# visible, as links under their own names.
function(pulsane_include_view target)
  set(view "${CMAKE_BINARY_DIR}/include/${target}")
  file(MAKE_DIRECTORY "${view}")
  foreach(folder IN LISTS ARGN)
    get_filename_component(name "${folder}" NAME)
    file(CREATE_LINK "${folder}" "${view}/${name}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "${view}")
endfunction()

# One product layer from the sources of its folder.
function(pulsane_add_layer target folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  add_library(${target} STATIC ${sources})
  pulsane_include_view(${target} "${CMAKE_SOURCE_DIR}/${folder}")
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    CXX_VISIBILITY_PRESET hidden)
  pulsane_warnings(${target})
endfunction()
