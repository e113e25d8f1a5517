# The headers a program that uses the component includes, as <orvane/X.h>.
#
# The sources include each other by bare name, each folder on its own path.
# A program outside sees every public header in one folder, orvane/, under
# an include root: after an install that root is PREFIX/include, and in the
# build tree each layer (platform/, component/) has one of its own, a folder
# of links to its sources kept in step at every configure. So the examples
# are written once for both, a header added to a layer is public at once,
# and a project that adds the layers to its own build with add_subdirectory
# needs nothing from the build that holds them.
#
# Links, not copies: an edited header is seen at the next build without a
# configure, and a header reached by both names is still one file to
# #pragma once.
#
# Every public header of every layer is listed in the global property
# ORVANE_PUBLIC_HEADERS, for an install to put them in one folder.
include_guard(GLOBAL)

# orvane_public_headers(TARGET HEADER...): links each HEADER into an include
# root of TARGET's own, which TARGET passes on to whoever links it.
function(orvane_public_headers TARGET)
  set(ROOT ${CMAKE_CURRENT_BINARY_DIR}/include)
  set(LINKS ${ROOT}/orvane)
  file(MAKE_DIRECTORY ${LINKS})

  get_property(ALL_HEADERS GLOBAL PROPERTY ORVANE_PUBLIC_HEADERS)
  set(ALL_NAMES)
  foreach(HEADER ${ALL_HEADERS})
    get_filename_component(NAME ${HEADER} NAME)
    list(APPEND ALL_NAMES ${NAME})
  endforeach()

  set(LINKED_NAMES)
  foreach(HEADER ${ARGN})
    get_filename_component(NAME ${HEADER} NAME)
    if(NAME IN_LIST ALL_NAMES)
      message(FATAL_ERROR "Two public headers are named ${NAME}: they would share one place in orvane/")
    endif()
    list(APPEND ALL_NAMES ${NAME})
    list(APPEND LINKED_NAMES ${NAME})
    set(LINK ${LINKS}/${NAME})
    set(TARGET_NOW "")
    if(IS_SYMLINK ${LINK})
      file(READ_SYMLINK ${LINK} TARGET_NOW)
    endif()
    if(NOT TARGET_NOW STREQUAL HEADER)
      file(REMOVE ${LINK})
      file(CREATE_LINK ${HEADER} ${LINK} SYMBOLIC)
    endif()
  endforeach()

  # A header that was removed or renamed leaves no stale link behind.
  file(GLOB EXISTING_LINKS ${LINKS}/*)
  foreach(LINK ${EXISTING_LINKS})
    get_filename_component(NAME ${LINK} NAME)
    if(NOT NAME IN_LIST LINKED_NAMES)
      file(REMOVE ${LINK})
    endif()
  endforeach()

  set_property(GLOBAL APPEND PROPERTY ORVANE_PUBLIC_HEADERS ${ARGN})
  target_include_directories(${TARGET} PUBLIC $<BUILD_INTERFACE:${ROOT}>)
endfunction()
