# The headers a program that uses the component includes, as <orvane/X.h>.
#
# The sources include each other by bare name, each folder on its own path.
# A program outside sees every public header in one folder, orvane/, under
# one include root: after an install that root is PREFIX/include, and in
# the build tree it is QUILLMERE_INCLUDE_ROOT, a folder of links to the
# sources kept in step at every configure. So the examples are written once
# for both, and a header added to platform/ or component/ is public at once.
#
# Links, not copies: an edited header is seen at the next build without a
# configure, and a header reached by both names is still one file to
# #pragma once.
file(GLOB QUILLMERE_PUBLIC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.h
     ${PROJECT_SOURCE_DIR}/component/*.h)
# Of the backends, only what a program names: the rest is theirs inside.
list(APPEND QUILLMERE_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/platform/qt/QtBackend.h
     ${PROJECT_SOURCE_DIR}/platform/qt/QtAdapter.h ${PROJECT_SOURCE_DIR}/platform/scripted/ScriptedBackend.h)

set(QUILLMERE_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
set(QUILLMERE_INCLUDE_LINKS ${QUILLMERE_INCLUDE_ROOT}/orvane)
file(MAKE_DIRECTORY ${QUILLMERE_INCLUDE_LINKS})

set(QUILLMERE_LINKED_NAMES)
foreach(HEADER ${QUILLMERE_PUBLIC_HEADERS})
  get_filename_component(NAME ${HEADER} NAME)
  if(NAME IN_LIST QUILLMERE_LINKED_NAMES)
    message(FATAL_ERROR "Two public headers are named ${NAME}: they would share one place in orvane/")
  endif()
  list(APPEND QUILLMERE_LINKED_NAMES ${NAME})
  set(LINK ${QUILLMERE_INCLUDE_LINKS}/${NAME})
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
file(GLOB QUILLMERE_EXISTING_LINKS ${QUILLMERE_INCLUDE_LINKS}/*)
foreach(LINK ${QUILLMERE_EXISTING_LINKS})
  get_filename_component(NAME ${LINK} NAME)
  if(NOT NAME IN_LIST QUILLMERE_LINKED_NAMES)
    file(REMOVE ${LINK})
  endif()
endforeach()
