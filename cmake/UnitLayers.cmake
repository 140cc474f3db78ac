# How a library shows its headers to the layers above it. A library exports
# its own public headers and nothing else of the tree, and links only the
# layers below it: an include that crosses a layer the wrong way then fails
# to compile instead of waiting for tools/check-layers.py.

# unit_layer_library(<name> FOLDER <folder> SOURCES <files...>
#                    [INCLUDE <dirs...>] [LINKS <targets...>] [PRIVATE_LINKS <targets...>])
#
# A static library that is one layer of the table in tools/check-layers.py:
# <folder> (relative to the source root) names that layer in the link graph
# the check reads, where several layers are defined in one CMakeLists.txt
# (the drivers' sub-layers, the parsers' families). INCLUDE are its exported
# folders (default: <folder> itself, a leaf's headers stand in it).
function(unit_layer_library name)
  cmake_parse_arguments(L "" "FOLDER" "SOURCES;INCLUDE;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT L_SOURCES)
    message(FATAL_ERROR "unit_layer_library(${name}): no sources in ${L_FOLDER}")
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  if(NOT L_INCLUDE)
    set(L_INCLUDE ${CMAKE_SOURCE_DIR}/${L_FOLDER})
  endif()
  target_include_directories(${name} PUBLIC ${L_INCLUDE})
  target_link_libraries(${name} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
  set_target_properties(${name} PROPERTIES UNIT_LAYER_FOLDER ${L_FOLDER})
endfunction()

# unit_export_qualified(<target> <folder>)
#
# A program's own headers are included by their qualified path
# ("boardservice/PubHandler.h"). Exporting the source root for that would
# hand every header of the tree to whatever links <target>; instead an
# include folder of the build tree holds one link, named like <folder>, to
# <folder> (a path relative to the source root), and only that is exported.
function(unit_export_qualified target folder)
  get_filename_component(name ${folder} NAME)
  set(root ${CMAKE_BINARY_DIR}/exports/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
