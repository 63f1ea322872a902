# The library that programs link: the engine layers (every layer but the console) as a shared
# library with an SONAME carrying the major version and as a static library, the public headers
# under include/cantabo/, a CMake package (find_package(Cantabo) gives Cantabo::cantabo and
# Cantabo::cantabo_static) and a pkg-config file (cantabo.pc). The console installs as bin/cantabo.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CANTABO_ENGINE_LAYERS ${CANTABO_LAYERS})
list(REMOVE_ITEM CANTABO_ENGINE_LAYERS cantabo_console)
set(CANTABO_ENGINE_OBJECTS)
foreach(layer ${CANTABO_ENGINE_LAYERS})
  list(APPEND CANTABO_ENGINE_OBJECTS $<TARGET_OBJECTS:${layer}>)
endforeach()
set(CANTABO_ENGINE_LINK Threads::Threads m)
foreach(package ${CANTABO_PACKAGES})
  string(MAKE_C_IDENTIFIER "CANTABO_PKG_${package}" prefix)
  string(TOUPPER ${prefix} prefix)
  list(APPEND CANTABO_ENGINE_LINK PkgConfig::${prefix})
endforeach()

# Headers a program needs; the rest are the engine's own (kernels, decoders' adapters, the backend,
# the console's view of the flat interface) and stay in the build tree.
set(CANTABO_INTERNAL_HEADERS
  cantabo_backend_alsa.h cantabo_livelist.h cantabo_mixer.h cantabo_pan.h cantabo_resample.h cantabo_resample_kernels.h
  cantabo_simd.h
  cantabo_file_cursor.h cantabo_frame_decoder.h cantabo_mp3_decoder.h cantabo_sndfile_io.h cantabo_stb_vorbis.h
  cantabo_speech_ruletable.h
  cantabo_flat.h cantabo_flat_family.h cantabo_filterkernels.h)
set(CANTABO_PUBLIC_HEADERS)
foreach(folder dsp core io sources filters chips speech trackers synth flat)
  file(GLOB folder_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  foreach(header ${folder_headers})
    get_filename_component(name ${header} NAME)
    if(NOT name IN_LIST CANTABO_INTERNAL_HEADERS)
      list(APPEND CANTABO_PUBLIC_HEADERS ${header})
    endif()
  endforeach()
endforeach()

# In the build tree the public headers are reached as <cantabo/NAME> too, through links in
# include/cantabo/, so that the examples build the same way here as against an installed Cantabo.
set(CANTABO_BUILD_INCLUDE ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${CANTABO_BUILD_INCLUDE}/cantabo)
foreach(header ${CANTABO_PUBLIC_HEADERS})
  get_filename_component(name ${header} NAME)
  file(CREATE_LINK ${header} ${CANTABO_BUILD_INCLUDE}/cantabo/${name} SYMBOLIC)
endforeach()

add_library(cantabo_shared SHARED ${CANTABO_ENGINE_OBJECTS})
add_library(cantabo_static STATIC ${CANTABO_ENGINE_OBJECTS})
# Programs built here against the libraries include the generated C header.
add_dependencies(cantabo_shared cantabo_docs)
add_dependencies(cantabo_static cantabo_docs)
set_target_properties(cantabo_shared PROPERTIES OUTPUT_NAME cantabo EXPORT_NAME cantabo
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
set_target_properties(cantabo_static PROPERTIES OUTPUT_NAME cantabo EXPORT_NAME cantabo_static)
target_link_libraries(cantabo_shared PRIVATE ${CANTABO_ENGINE_LINK})
target_link_libraries(cantabo_static PUBLIC ${CANTABO_ENGINE_LINK})
foreach(library cantabo_shared cantabo_static)
  target_include_directories(${library} INTERFACE
    $<BUILD_INTERFACE:${CANTABO_BUILD_INCLUDE}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

install(TARGETS cantabo_shared cantabo_static EXPORT CantaboTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS cantabo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CANTABO_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cantabo)
install(EXPORT CantaboTargets NAMESPACE Cantabo:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Cantabo)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CantaboConfig.cmake.in
  ${PROJECT_BINARY_DIR}/CantaboConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Cantabo)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CantaboConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CantaboConfig.cmake ${PROJECT_BINARY_DIR}/CantaboConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Cantabo)

# A static link takes the engine's dependencies as shared libraries (their own private dependencies
# are theirs), so they are named in Libs.private rather than required.
set(CANTABO_PC_LIBS_PRIVATE)
foreach(package ${CANTABO_PACKAGES})
  string(MAKE_C_IDENTIFIER "CANTABO_PC_${package}" prefix)
  string(TOUPPER ${prefix} prefix)
  pkg_check_modules(${prefix} QUIET ${package})
  foreach(library ${${prefix}_LIBRARIES})
    string(APPEND CANTABO_PC_LIBS_PRIVATE " -l${library}")
  endforeach()
endforeach()
# The pkg-config file finds its prefix from where it lies, so the installed tree may move.
file(RELATIVE_PATH CANTABO_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/cantabo.pc.in ${PROJECT_BINARY_DIR}/cantabo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cantabo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
