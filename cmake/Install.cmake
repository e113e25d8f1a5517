# What `cmake --install` puts on a machine, and the Debian package built from it.
#
# Two install components: Runtime is the program with its desktop entry and
# icons, the whole of the .deb; Development is the component as a library for
# other CMake projects (headers, static libraries, the Orvane package files).
# A plain `cmake --install` installs both.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUILLMERE_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orvane)

# The program. Its desktop entry is named by its AppStream id, as software
# centres look it up.
set(QUILLMERE_APP_ID io.github.quillmere.Quillmere)
install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/demo/${QUILLMERE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUILLMERE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/demo/icons/quillmere.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/24x24/apps COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/demo/icons/quillmere.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Runtime)

# The manual page and the changelog, compressed as Debian wants them: at the
# highest level and without the name and time stamp that would make each
# build's bytes differ.
set(QUILLMERE_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/quillmere.1)
configure_file(${PROJECT_SOURCE_DIR}/packaging/quillmere.1.in ${QUILLMERE_MAN_PAGE} @ONLY)
set(QUILLMERE_COMPRESSED_DOCS)
foreach(DOC ${QUILLMERE_MAN_PAGE} ${PROJECT_SOURCE_DIR}/CHANGELOG)
  get_filename_component(NAME ${DOC} NAME)
  string(TOLOWER ${NAME} NAME)
  set(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/compressed/${NAME}.gz)
  add_custom_command(OUTPUT ${OUTPUT} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/compressed
                     COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" gzip ${DOC} ${OUTPUT}
                     DEPENDS ${DOC} VERBATIM)
  list(APPEND QUILLMERE_COMPRESSED_DOCS ${OUTPUT})
endforeach()
add_custom_target(quillmere_docs ALL DEPENDS ${QUILLMERE_COMPRESSED_DOCS})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/quillmere.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT Runtime)
# The licence in the Debian copyright format; the changelog under the name
# a package without a Debian revision gives it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmere COMPONENT Runtime)

# The component as a library. Orvane::Orvane is what an owner links: the
# component, the platform library and its Qt backend. The scripted backend is
# installed too, for an owner's own tests without a screen.
add_library(orvane_package INTERFACE)
target_link_libraries(orvane_package INTERFACE orvane platform platform_qt)
# The headers use C++20; a consumer that asks for less would fail in them.
target_compile_features(orvane_package INTERFACE cxx_std_20)
add_library(Orvane::Orvane ALIAS orvane_package)

set_target_properties(orvane_package PROPERTIES EXPORT_NAME Orvane)
set_target_properties(orvane PROPERTIES EXPORT_NAME Component)
set_target_properties(platform PROPERTIES EXPORT_NAME Platform)
set_target_properties(platform_qt PROPERTIES EXPORT_NAME PlatformQt)
set_target_properties(platform_scripted PROPERTIES EXPORT_NAME PlatformScripted)

install(TARGETS orvane_package orvane platform platform_qt platform_scripted
        EXPORT OrvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)

# Every public header in one folder under the include root, as in the
# build tree (platform/OrvaneHeaders.cmake): programs write <orvane/X.h>.
get_property(ORVANE_PUBLIC_HEADERS GLOBAL PROPERTY ORVANE_PUBLIC_HEADERS)
install(FILES ${ORVANE_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvane COMPONENT Development)

# Its licence travels with it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvane COMPONENT Development)

install(EXPORT OrvaneTargets NAMESPACE Orvane:: FILE OrvaneTargets.cmake
        DESTINATION ${QUILLMERE_CMAKE_PACKAGE_DIR} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrvaneConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/OrvaneConfig.cmake
                              INSTALL_DESTINATION ${QUILLMERE_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OrvaneConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OrvaneConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/OrvaneConfigVersion.cmake
        DESTINATION ${QUILLMERE_CMAKE_PACKAGE_DIR} COMPONENT Development)

# The Debian package: the program only, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmere developers")
set(CPACK_PACKAGE_CONTACT "Quillmere developers <dev@quillmere.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small text editor with a recent-files menu")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmere edits plain text files in a Qt 6 window. Its File menu keeps the
most recently used files between runs and asks before unsaved work is lost.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Runtime;/")
# The build carries debugging information; the package need not.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillmere developers <dev@quillmere.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop's own file dialogs, through Qt's platform themes (without them
# Qt shows its own), and fonts that cover text in any script (a bare system
# has few).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-gtk-platformtheme, qt6-xdgdesktopportal-platformtheme, qt6-translations-l10n, fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji, fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
