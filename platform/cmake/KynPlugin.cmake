# kyn_add_plugin(<name> SOURCES <src>... [LIBS <static lib>...] [OUTPUT_DIRECTORY <dir>])
#
# Builds a block plug-in: a shared module <name>.so (no "lib" prefix) whose
# only exported symbol is mexFunction. Its own code is compiled with hidden
# visibility; the static libraries in LIBS, and the platform runtime, are
# linked in whole with their symbols hidden, so that every plug-in carries its
# own copy and nothing leaks into the host's namespace. Undefined symbols are
# link errors. The module lands next to kynsim unless OUTPUT_DIRECTORY says
# otherwise. The name must match the block's S_FUNCTION_NAME.
#
# A plug-in that links the block framework also needs the shared registry
# of live values, libkynhandles.so, which the framework's link brings: in a
# build the run path names the folder it was built in, and installed the
# plug-in looks for it beside itself ($ORIGIN) and in the folder it was
# linked from outside the build (the installed package's plug-in folder).
#
# The installed CMake package (find_package(kyn)) offers the same function to
# block authors: LIBS then names kyn::framework, kyn::fuzzy and their own
# static libraries, and the module lands in the current binary folder unless
# OUTPUT_DIRECTORY says otherwise; kynsim finds it with --plugins.
set(KYN_PLUGIN_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/plugin.map CACHE INTERNAL "Version script of block plug-ins")

function(kyn_add_plugin name)
  cmake_parse_arguments(PLUGIN "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT PLUGIN_SOURCES)
    message(FATAL_ERROR "kyn_add_plugin(${name}): no SOURCES")
  endif()
  if(NOT PLUGIN_OUTPUT_DIRECTORY)
    set(PLUGIN_OUTPUT_DIRECTORY ${KYN_PLUGIN_DIR})
  endif()
  if(NOT PLUGIN_OUTPUT_DIRECTORY)
    set(PLUGIN_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()

  add_library(${name} MODULE ${PLUGIN_SOURCES})
  if(COMMAND kyn_target_defaults)
    kyn_target_defaults(${name})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${PLUGIN_OUTPUT_DIRECTORY}
    LINK_DEPENDS ${KYN_PLUGIN_VERSION_SCRIPT}
    INSTALL_RPATH "$ORIGIN"
    INSTALL_RPATH_USE_LINK_PATH ON)
  target_compile_definitions(${name} PRIVATE MATLAB_MEX_FILE)

  # Usage requirements (include dirs, build order) come from the ordinary
  # link; the whole-archive options below make every member part of the
  # module. The archives then appear twice on the command line, which pulls
  # nothing more in.
  set(whole kyn::platform_rt ${PLUGIN_LIBS})
  target_link_libraries(${name} PRIVATE ${whole})
  set(archives)
  foreach(lib ${whole})
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${name} PRIVATE
    "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive"
    "LINKER:--exclude-libs,ALL"
    "LINKER:--version-script=${KYN_PLUGIN_VERSION_SCRIPT}")
  # Clang links its sanitizer runtimes into executables only, so a sanitized
  # module has undefined sanitizer symbols until the host loads it.
  if(NOT (KYN_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()

  set_property(GLOBAL APPEND PROPERTY KYN_PLUGINS ${name})
endfunction()
