# Settings every target of the project takes: the language level and the
# warnings are properties of each target, so that a project embedding this
# one keeps its own.
#
# kyn_target_defaults(<target>)
function(kyn_target_defaults target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_compile_features(${target} INTERFACE cxx_std_17)
    return()
  endif()
  # The library's headers use C++17, so its users need it too.
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${KYN_WERROR}>:-Werror>)
endfunction()
