# Install rules: the programs, the manual pages, the systemd units and web
# server examples, and the signing library with its public headers, a CMake
# package (find_package(Quelvo) gives Quelvo::quelvo) and a pkg-config file.
# The Debian package is made from the same rules (packaging/package.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The Runtime component is the service and the tool (the Debian package);
# Development is the signing library for programs of one's own.
set(QUELVO_CGI_DIR "lib/cgi-bin" CACHE STRING "Where the CGI/FastCGI program goes, under the prefix")
install(TARGETS quelvo-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(TARGETS quelvo RUNTIME DESTINATION ${QUELVO_CGI_DIR} COMPONENT Runtime)

# Manual pages and the package's changelog go compressed, as Debian has them.
foreach(page packaging/man/quelvo-tool.1 packaging/man/quelvo.8 packaging/debian/changelog)
  get_filename_component(name ${page} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${page})
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
  execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${page}
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/packaging/quelvo-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
install(FILES ${PROJECT_BINARY_DIR}/packaging/quelvo.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT Runtime)
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME changelog.gz COMPONENT Runtime)
install(FILES packaging/examples/nginx.conf packaging/examples/lighttpd.conf packaging/examples/apache.conf
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT Runtime)

# The configuration and the units belong in /etc and /lib/systemd/system
# beside a /usr prefix (the package, whose staging prefix ends in /usr too),
# under any other prefix otherwise; decided when installing, as the prefix
# may be given only then.
install(CODE [[
  # Relative to the prefix: /usr/../etc is /etc, also below DESTDIR.
  if(CMAKE_INSTALL_PREFIX MATCHES "/usr$")
    set(QUELVO_ETC_DIR "../etc")
    set(QUELVO_UNIT_DIR "../lib/systemd/system")
  else()
    set(QUELVO_ETC_DIR "etc")
    set(QUELVO_UNIT_DIR "lib/systemd/system")
  endif()
]] COMPONENT Runtime)
install(FILES packaging/systemd/quelvo.socket packaging/systemd/quelvo.service
        DESTINATION "\${QUELVO_UNIT_DIR}" COMPONENT Runtime)
install(FILES packaging/quelvo.conf DESTINATION "\${QUELVO_ETC_DIR}/quelvo" COMPONENT Runtime)

# The signing library: its layers' static libraries behind one target.
set(quelvo_library_layers quelvo_platform quelvo_xmlsec quelvo_xmldoc quelvo_x509cert)
foreach(layer ${quelvo_library_layers})
  set_target_properties(${layer} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>;$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>;$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/quelvo>")
endforeach()
add_library(quelvo_signing INTERFACE)
target_link_libraries(quelvo_signing INTERFACE quelvo_x509cert)
target_compile_features(quelvo_signing INTERFACE cxx_std_20)
set_target_properties(quelvo_signing PROPERTIES EXPORT_NAME quelvo)
add_library(Quelvo::quelvo ALIAS quelvo_signing)
install(TARGETS quelvo_signing ${quelvo_library_layers} EXPORT QuelvoTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(EXPORT QuelvoTargets NAMESPACE Quelvo:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quelvo
        COMPONENT Development)

# The public headers: include/, what a caller of TX509Certificate and
# TX509Signer includes and what those include; nothing else of the layers.
install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quelvo COMPONENT Development)

configure_package_config_file(packaging/QuelvoConfig.cmake.in ${PROJECT_BINARY_DIR}/QuelvoConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quelvo)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuelvoConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuelvoConfig.cmake ${PROJECT_BINARY_DIR}/QuelvoConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quelvo COMPONENT Development)
# The pkg-config file finds the prefix from where it lies, so the installed
# tree may move.
file(RELATIVE_PATH QUELVO_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(packaging/quelvo.pc.in ${PROJECT_BINARY_DIR}/quelvo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quelvo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
