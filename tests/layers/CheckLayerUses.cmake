# Each folder under src/ is a layer with its own library; its README says on
# its "Uses:" line which layers it may use, and its CMakeLists.txt links them.
# This keeps the two in agreement: every layer linked is named, and every
# layer named is reachable through what is linked. Since every library's
# include directory is src/ itself, the include path no longer keeps a layer
# from a header of a layer above it; so every #include "<layer>/..." in
# src/<folder> must name the folder itself or a layer reachable through what
# it links.
#
# cmake -DSOURCE_DIR=<source tree> -P CheckLayerUses.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB entries RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
set(layers "")
foreach(entry ${entries})
  if(EXISTS ${SOURCE_DIR}/src/${entry}/CMakeLists.txt AND EXISTS ${SOURCE_DIR}/src/${entry}/README.md)
    list(APPEND layers ${entry})
  endif()
endforeach()

# The layers a folder's CMakeLists.txt links, by their target orvexa_<layer>.
foreach(layer ${layers})
  file(READ ${SOURCE_DIR}/src/${layer}/CMakeLists.txt cmake_text)
  string(REGEX MATCHALL "orvexa_[a-z_]+" targets "${cmake_text}")
  set(linked_${layer} "")
  foreach(target ${targets})
    string(REGEX REPLACE "^orvexa_" "" name ${target})
    if(NOT name STREQUAL layer AND name IN_LIST layers)
      list(APPEND linked_${layer} ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES linked_${layer})
endforeach()

# Everything reachable through the layers a layer links.
foreach(layer ${layers})
  set(reachable_${layer} ${linked_${layer}})
  set(queue ${linked_${layer}})
  while(queue)
    list(POP_FRONT queue next)
    foreach(dependency ${linked_${next}})
      if(NOT dependency IN_LIST reachable_${layer})
        list(APPEND reachable_${layer} ${dependency})
        list(APPEND queue ${dependency})
      endif()
    endforeach()
  endwhile()
endforeach()

set(failures "")
foreach(layer ${layers})
  # The "Uses:" paragraph: from its line to the next blank line.
  file(READ ${SOURCE_DIR}/src/${layer}/README.md readme)
  string(FIND "${readme}" "\nUses:" at)
  if(at EQUAL -1)
    list(APPEND failures "src/${layer}/README.md has no \"Uses:\" line")
    continue()
  endif()
  string(SUBSTRING "${readme}" ${at} -1 uses)
  string(FIND "${uses}" "\n\n" end)
  if(NOT end EQUAL -1)
    string(SUBSTRING "${uses}" 0 ${end} uses)
  endif()
  string(FIND "${uses}" "Used by" used_by)  # who uses it is another matter
  if(NOT used_by EQUAL -1)
    string(SUBSTRING "${uses}" 0 ${used_by} uses)
  endif()
  if(uses MATCHES "every layer below")
    continue()
  endif()
  string(REGEX MATCHALL "`[a-z]+`" quoted "${uses}")
  set(named "")
  foreach(word ${quoted})
    string(REPLACE "`" "" word ${word})
    if(word IN_LIST layers)
      list(APPEND named ${word})
    endif()
  endforeach()

  foreach(dependency ${linked_${layer}})
    if(NOT dependency IN_LIST named)
      list(APPEND failures "src/${layer} links `${dependency}`, which its README's \"Uses:\" does not name")
    endif()
  endforeach()

  foreach(name ${named})
    if(NOT name IN_LIST reachable_${layer})
      list(APPEND failures "src/${layer}'s README names `${name}`, which it does not link")
    endif()
  endforeach()
endforeach()

# The headers each layer's sources include.
foreach(layer ${layers})
  file(GLOB sources ${SOURCE_DIR}/src/${layer}/*.h ${SOURCE_DIR}/src/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z]+)/.*$" "\\1" other "${line}")
      if(other STREQUAL layer OR NOT other IN_LIST layers)
        continue()
      endif()
      if(NOT other IN_LIST reachable_${layer})
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        list(APPEND failures "${shown} includes a header of `${other}`, which src/${layer} does not link")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH layers layer_count)
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layers' READMEs, includes and links disagree:\n  ${text}")
endif()
message(STATUS "${layer_count} layers: each README names what its folder links, and each folder includes only what it links")
