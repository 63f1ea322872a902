# The library that programs link: the engine layers (every layer but the console) as a shared
# library with an SONAME carrying the major version and as a static library, the public headers
# under include/cantabo/, a CMake package (find_package(Cantabo) gives Cantabo::cantabo and
# Cantabo::cantabo_static) and pkg-config files (cantabo.pc, and cantabo-static.pc for a static link). The console installs as bin/cantabo.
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

# The headers a program includes, each named here: the engine, the sources, the filters and the
# C header. The chips, the speech synthesizer's internals, the decoders, the SIMD kernels and the
# thread-safety annotations stay the engine's own (the voices that hold them are declared in headers
# of their own: cantabo_ay_player.h, cantabo_speech_instance.h).
set(CANTABO_PUBLIC_HEADER_SOURCES
  core/cantabo_types.h core/cantabo_fader.h core/cantabo_3d.h core/cantabo_audiosource.h core/cantabo_filter.h
  core/cantabo_engine.h core/cantabo_meter.h
  io/cantabo_file.h
  dsp/cantabo_random.h dsp/cantabo_resonator.h
  sources/cantabo_bus.h sources/cantabo_queue.h sources/cantabo_wav.h sources/cantabo_wavstream.h
  filters/cantabo_filterparams.h filters/cantabo_filterlines.h filters/cantabo_fftfilter.h
  filters/cantabo_bassboostfilter.h
  filters/cantabo_biquadresonantfilter.h filters/cantabo_dcremovalfilter.h filters/cantabo_duckfilter.h
  filters/cantabo_echofilter.h filters/cantabo_eqfilter.h filters/cantabo_flangerfilter.h
  filters/cantabo_freeverbfilter.h filters/cantabo_lofifilter.h filters/cantabo_robotizefilter.h
  filters/cantabo_waveshaperfilter.h
  synth/cantabo_sfxr.h synth/cantabo_noise.h
  speech/cantabo_speech.h speech/cantabo_speechvoice.h speech/cantabo_growablebytearray.h speech/cantabo_vizsn.h
  trackers/cantabo_monotone.h trackers/cantabo_openmpt.h
  chips/cantabo_chiptunesource.h chips/cantabo_ay.h chips/cantabo_tedsid.h chips/cantabo_vic.h)

# In the build tree they lie in include/cantabo/ as the installed tree has them, so that the examples
# build the same way here as against an installed Cantabo: copies without the thread annotations, the
# threading layer as cantabo_mutex.h, and the generated cantabo_c.h (cmake/CantaboDocs.cmake).
set(CANTABO_BUILD_INCLUDE ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${CANTABO_BUILD_INCLUDE}/cantabo)
# Older build trees linked every engine header here, and a link would be written through: only the
# public copies belong.
file(GLOB stale_links ${CANTABO_BUILD_INCLUDE}/cantabo/*.h)
foreach(link ${stale_links})
  if(IS_SYMLINK ${link})
    file(REMOVE ${link})
  endif()
endforeach()
set(CANTABO_PUBLIC_HEADERS)
foreach(source ${CANTABO_PUBLIC_HEADER_SOURCES} core/cantabo_thread.h)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "cantabo_thread.h")
    set(name cantabo_mutex.h)
  endif()
  set(public ${CANTABO_BUILD_INCLUDE}/cantabo/${name})
  add_custom_command(OUTPUT ${public}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/src/${source} -DOUTPUT=${public}
      -P ${PROJECT_SOURCE_DIR}/cmake/CantaboPublicHeader.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/src/${source} ${PROJECT_SOURCE_DIR}/cmake/CantaboPublicHeader.cmake)
  list(APPEND CANTABO_PUBLIC_HEADERS ${public})
endforeach()
add_custom_target(cantabo_public_headers ALL DEPENDS ${CANTABO_PUBLIC_HEADERS})
# The names, for the install test's comparison with what an install puts in the prefix.
set(public_names cantabo_c.h)
foreach(header ${CANTABO_PUBLIC_HEADERS})
  get_filename_component(name ${header} NAME)
  list(APPEND public_names ${name})
endforeach()
list(SORT public_names)
string(REPLACE ";" "\n" public_names "${public_names}")
file(WRITE ${PROJECT_BINARY_DIR}/public_headers.txt "${public_names}\n")

add_library(cantabo_shared SHARED ${CANTABO_ENGINE_OBJECTS})
add_library(cantabo_static STATIC ${CANTABO_ENGINE_OBJECTS})
# Programs built here against the libraries include the generated C header.
add_dependencies(cantabo_shared cantabo_docs cantabo_public_headers)
add_dependencies(cantabo_static cantabo_docs cantabo_public_headers)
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
install(FILES ${CANTABO_PUBLIC_HEADERS} ${CANTABO_C_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cantabo)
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
# pkg-config always names a package's own library before its private ones, and the linker then takes
# the shared library: a static link has a package of its own, whose library is the archive.
configure_file(${PROJECT_SOURCE_DIR}/cmake/cantabo-static.pc.in ${PROJECT_BINARY_DIR}/cantabo-static.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cantabo.pc ${PROJECT_BINARY_DIR}/cantabo-static.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
