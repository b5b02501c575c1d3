# Each layer links what its sources include, checked over the sources
# themselves (cmake -P, run by CTest as layers.LinksFollowIncludes):
# - an include of another layer's header ("<folder>/<Unit>.h") names a layer
#   the including layer links, directly or through a layer it links;
# - a layer a layer links directly is one its sources include (a link nothing
#   uses is dropped, so the lists say what each layer really uses).
# LINKS_FILE sets NARDEX_LAYERS and NARDEX_LAYER_LINKS_<folder> as the build
# declares them (CMakeLists.txt, nardex_layer); SOURCE_DIR is the checkout.
cmake_minimum_required(VERSION 3.22)
include(${LINKS_FILE})

# The layers `folder` reaches through its links, itself excluded.
function(reached folder out)
  set(seen)
  set(todo ${NARDEX_LAYER_LINKS_${folder}})
  while(todo)
    list(POP_FRONT todo l)
    if(NOT l IN_LIST seen)
      list(APPEND seen ${l})
      list(APPEND todo ${NARDEX_LAYER_LINKS_${l}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(faults)
foreach(folder ${NARDEX_LAYERS})
  reached(${folder} reach)
  set(used)
  file(GLOB files ${SOURCE_DIR}/src/${folder}/*.cpp ${SOURCE_DIR}/src/${folder}/*.h)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" layer "${line}")
      if(layer STREQUAL folder OR NOT layer IN_LIST NARDEX_LAYERS)
        continue()
      endif()
      list(APPEND used ${layer})
      if(NOT layer IN_LIST reach)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        list(APPEND faults "${rel} includes ${layer}/, which nardex_${folder} does not link")
      endif()
    endforeach()
  endforeach()
  foreach(l ${NARDEX_LAYER_LINKS_${folder}})
    if(NOT l IN_LIST used)
      list(APPEND faults "nardex_${folder} links nardex_${l}, whose headers no source of src/${folder}/ includes")
    endif()
  endforeach()
endforeach()

if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The layers' links and includes disagree:\n  ${text}")
endif()
list(LENGTH NARDEX_LAYERS count)
message(STATUS "${count} layers: every include reaches a linked layer, every link is used")
