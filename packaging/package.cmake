# The Debian package, made by CPack from the Runtime install rules:
#   cmake --build build --target package   ->   build/quelvo_<version>_amd64.deb
# The maintainer scripts in packaging/debian/ add the system user quelvo,
# /etc/quelvo (root:quelvo 0750) and the socket unit; purge removes what the
# service stored there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quelvo developers")
set(CPACK_PACKAGE_CONTACT "Quelvo developers <maintainers@quelvo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "signing service for electronic tax documents")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quelvo signs XML documents such as Uruguayan CFE invoices with an enveloped
W3C XML Signature, using the key of a PKCS #12 file. It runs behind a web
server as a FastCGI service under systemd socket activation (or as a CGI
program), and comes with quelvo-tool, which signs, verifies and
canonicalises documents from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "nginx | lighttpd | apache2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only the service and the tool; the library is for building from source.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};quelvo;Runtime;/")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
include(CPack)
