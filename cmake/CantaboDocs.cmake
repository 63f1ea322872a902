# The documentation, written at build time by cantabo_docgen from the declaration and documentation
# tables: the manual page cantabo(1), the HTML reference (with the examples) and the installed C
# header cantabo_c.h. The generator runs on the build machine (under the emulator in a cross build).
file(GLOB CANTABO_DOCGEN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/docs/*.cpp)
add_executable(cantabo_docgen ${CANTABO_DOCGEN_SOURCES})
target_link_libraries(cantabo_docgen PRIVATE cantabo_lib)

set(CANTABO_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
set(CANTABO_C_HEADER ${PROJECT_BINARY_DIR}/include/cantabo/cantabo_c.h)
set(CANTABO_MAN_PAGE ${CANTABO_DOC_DIR}/man/cantabo.1)
file(GLOB CANTABO_EXAMPLE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.c ${PROJECT_SOURCE_DIR}/examples/*.cpp)
add_custom_command(OUTPUT ${CANTABO_MAN_PAGE} ${CANTABO_C_HEADER} ${CANTABO_DOC_DIR}/html/index.html
  COMMAND cantabo_docgen ${CANTABO_DOC_DIR} ${CANTABO_C_HEADER} ${CANTABO_EXAMPLE_SOURCES}
  DEPENDS cantabo_docgen ${CANTABO_EXAMPLE_SOURCES}
  COMMENT "Writing the manual page, the HTML reference and cantabo_c.h")
add_custom_target(cantabo_docs ALL DEPENDS ${CANTABO_MAN_PAGE} ${CANTABO_C_HEADER} ${CANTABO_DOC_DIR}/html/index.html)

include(GNUInstallDirs)
install(FILES ${CANTABO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CANTABO_DOC_DIR}/html/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/cantabo)
