# What `cmake --install` puts where (GNUInstallDirs), and the files that let
# other projects find it: a CMake package (find_package(kyn) with the targets
# kyn::fuzzy, kyn::framework, kyn::handles, kyn::platform_rt and kyn::host, and a version
# file) and a pkg-config file (kyn.pc) for the fuzzy-logic library.
#
#   <includedir>/kyn/               the library's public headers, by folder
#   <includedir>/kyn/framework/     the block framework's headers
#   <includedir>/kyn/host/          the model runner's host library
#   <includedir>/kyn/platform/      the stand-in simulator headers block sources compile against
#   <libdir>/libkynfuzzy.a          (.so.<version> with KYN_BUILD_SHARED) and the other libraries
#   <libdir>/kyn/                   the five block plug-ins and kynsim, which finds them beside itself,
#                                   and libkynhandles.so.1, which the plug-ins find beside themselves
#   <bindir>/kynsim                 a link to <libdir>/kyn/kynsim
#   <libdir>/cmake/kyn/             the CMake package, kyn_add_plugin() for block authors
#   <libdir>/pkgconfig/kyn.pc       the pkg-config file
#   <docdir>/                       README.md, the user reference (docs/) and the examples
#
# Included at the end of the top-level CMakeLists.txt, when every target exists.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KYN_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kyn)
set(KYN_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kyn)

# --- the public header tree -------------------------------------------------
# Library sources include each other by their path below core/ ("array.h",
# "fuzzyset/universe.h"). Installed, those names would be on the user's
# include path, where a user's own array.h could shadow ours or ours theirs.
# So the installed copies are written with every such include spelled
# <kyn/...> (cmake/KynPublicHeaders.cmake), and the only folder a user's
# include path needs is <includedir>: #include <kyn/rulebase.h>. The copies
# are kept in <build>/include/kyn, which projects that add this one as a
# subdirectory use in the same way.
set(KYN_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)

# Internal headers live in detail/ folders (the reader's scanner and parser,
# the inference methods' shared helpers, the rule table, the point loops, the
# number texts and the file replacement) and stay inside.
file(GLOB_RECURSE kyn_core_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/core
     ${PROJECT_SOURCE_DIR}/core/*.h)
list(FILTER kyn_core_headers EXCLUDE REGEX "(^|/)detail/")
file(GLOB kyn_framework_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/blocks
     ${PROJECT_SOURCE_DIR}/blocks/framework/*.h)
file(GLOB kyn_platform_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/platform/include
     ${PROJECT_SOURCE_DIR}/platform/include/*.h ${PROJECT_SOURCE_DIR}/platform/include/*.c)
file(GLOB kyn_host_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/platform/host
     ${PROJECT_SOURCE_DIR}/platform/host/*.h)

# The manifest: the include roots in the compiler's order, then every header
# with its place below kyn/.
set(manifest "")
foreach(root core blocks platform/include platform/host)
  string(APPEND manifest "root|${PROJECT_SOURCE_DIR}/${root}\n")
endforeach()
set(kyn_header_sources)
# The written copies, declared as the command's by-products so that the
# build tool rebuilds whatever includes a copy the command has just changed
# (an example program, say) in the same build.
set(kyn_header_copies)
# KYN_PUBLIC_HEADERS: "<name inside the library>|<path below kyn/>" of every
# public header, for the test of the header tree.
set(KYN_PUBLIC_HEADERS)
macro(kyn_manifest_headers root prefix)
  foreach(file ${ARGN})
    string(APPEND manifest "${PROJECT_SOURCE_DIR}/${root}/${file}|${prefix}${file}\n")
    list(APPEND kyn_header_sources ${PROJECT_SOURCE_DIR}/${root}/${file})
    list(APPEND kyn_header_copies ${KYN_PUBLIC_INCLUDE_DIR}/kyn/${prefix}${file})
    list(APPEND KYN_PUBLIC_HEADERS "${file}|${prefix}${file}")
  endforeach()
endmacro()
kyn_manifest_headers(core "" ${kyn_core_headers})
kyn_manifest_headers(blocks "" ${kyn_framework_headers})
kyn_manifest_headers(platform/include platform/ ${kyn_platform_headers})
kyn_manifest_headers(platform/host host/ ${kyn_host_headers})
set(manifest_file ${PROJECT_BINARY_DIR}/kyn_public_headers.txt)
file(CONFIGURE OUTPUT ${manifest_file} CONTENT "${manifest}")

set(stamp ${PROJECT_BINARY_DIR}/kyn_public_headers.stamp)
add_custom_command(
  OUTPUT ${stamp}
  BYPRODUCTS ${kyn_header_copies}
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest_file} -DOUTPUT_DIR=${KYN_PUBLIC_INCLUDE_DIR}/kyn
          -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/KynPublicHeaders.cmake
  DEPENDS ${kyn_header_sources} ${manifest_file} ${PROJECT_SOURCE_DIR}/cmake/KynPublicHeaders.cmake
  COMMENT "Writing the public header tree include/kyn"
  VERBATIM)
add_custom_target(kyn_public_headers ALL DEPENDS ${stamp})
add_dependencies(kynfuzzy kyn_public_headers)

install(DIRECTORY ${KYN_PUBLIC_INCLUDE_DIR}/kyn DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development)

# --- libraries and the CMake package ------------------------------------------
# The library is static by default. With KYN_BUILD_SHARED the installed
# kyn::fuzzy is a shared, versioned library (libkynfuzzy.so.1 ->
# libkynfuzzy.so.1.0.0) made of the same objects; the plug-ins, tests and
# tools of this build keep using the static archive, which the plug-ins
# carry whole.
if(KYN_BUILD_SHARED)
  # Its objects all come from the archive; the one source file is empty.
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/kynfuzzy_shared.cpp
       CONTENT "// The objects of the shared library come from the static archive.\n")
  add_library(kynfuzzy_shared SHARED ${PROJECT_BINARY_DIR}/kynfuzzy_shared.cpp)
  target_link_libraries(kynfuzzy_shared PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,kynfuzzy>")
  if(NOT (KYN_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(kynfuzzy_shared PRIVATE "LINKER:--no-undefined")
  endif()
  target_include_directories(kynfuzzy_shared
    INTERFACE $<BUILD_INTERFACE:${KYN_PUBLIC_INCLUDE_DIR}>
              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(kynfuzzy_shared INTERFACE cxx_std_17)
  set_target_properties(kynfuzzy_shared PROPERTIES
    OUTPUT_NAME kynfuzzy
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME fuzzy)
  set(kyn_installed_fuzzy kynfuzzy_shared)
else()
  set_target_properties(kynfuzzy PROPERTIES EXPORT_NAME fuzzy)
  set(kyn_installed_fuzzy kynfuzzy)
endif()
set_target_properties(kynframework PROPERTIES EXPORT_NAME framework)
set_target_properties(kynhandles PROPERTIES EXPORT_NAME handles)
set_target_properties(kynplatform_rt PROPERTIES EXPORT_NAME platform_rt)
set_target_properties(kynhost PROPERTIES EXPORT_NAME host)

install(TARGETS ${kyn_installed_fuzzy} kynframework kynplatform_rt kynhost
  EXPORT kynTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
          NAMELINK_COMPONENT development)
# The registry of live values lives with the plug-ins that need it, also
# those a user builds against the installed framework.
install(TARGETS kynhandles
  EXPORT kynTargets
  LIBRARY DESTINATION ${KYN_PLUGIN_INSTALL_DIR} COMPONENT runtime
          NAMELINK_COMPONENT development)
install(EXPORT kynTargets NAMESPACE kyn:: DESTINATION ${KYN_CMAKE_INSTALL_DIR}
        COMPONENT development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kynConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kynConfig.cmake
  INSTALL_DESTINATION ${KYN_CMAKE_INSTALL_DIR}
  PATH_VARS KYN_PLUGIN_INSTALL_DIR CMAKE_INSTALL_DOCDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kynConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kynConfig.cmake ${PROJECT_BINARY_DIR}/kynConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/platform/cmake/KynPlugin.cmake
              ${PROJECT_SOURCE_DIR}/platform/cmake/plugin.map
        DESTINATION ${KYN_CMAKE_INSTALL_DIR} COMPONENT development)

# --- pkg-config -------------------------------------------------------------------
# The prefix is found from the file's own place, so the file stays right when
# the install is moved or made with `cmake --install --prefix`.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(KYN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/kyn_prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/kyn_prefix")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(KYN_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(KYN_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(KYN_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kyn.pc.in ${PROJECT_BINARY_DIR}/kyn.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kyn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# --- plug-ins, kynsim, user reference and examples ---------------------------------
install(TARGETS sorrel tambour corvina pelmet levels
  LIBRARY DESTINATION ${KYN_PLUGIN_INSTALL_DIR} COMPONENT runtime)
# kynsim looks for plug-ins beside its own file, so it lives with them; the
# program folder holds a relative link to it (the link is resolved before
# kynsim looks beside itself).
install(TARGETS kynsim RUNTIME DESTINATION ${KYN_PLUGIN_INSTALL_DIR} COMPONENT runtime)
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${KYN_PLUGIN_INSTALL_DIR}")
  set(kynsim_target "${CMAKE_INSTALL_FULL_LIBDIR}/kyn/kynsim")
else()
  file(RELATIVE_PATH kynsim_target "/kyn_prefix/${CMAKE_INSTALL_BINDIR}"
       "/kyn_prefix/${KYN_PLUGIN_INSTALL_DIR}/kynsim")
endif()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/kyn_bin)
file(CREATE_LINK ${kynsim_target} ${PROJECT_BINARY_DIR}/kyn_bin/kynsim SYMBOLIC)
install(PROGRAMS ${PROJECT_BINARY_DIR}/kyn_bin/kynsim DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT runtime)

# The same layout as in the source tree, so that the links between the
# README, docs/ and examples/ hold in both.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT documentation)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs ${PROJECT_SOURCE_DIR}/examples
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documentation)
