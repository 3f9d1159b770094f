# Script mode (cmake -P): writes the public header tree that is installed
# under <includedir>/kyn, with every include of another library header
# spelled through the prefix.
#
#   cmake -DMANIFEST=<file> -DOUTPUT_DIR=<dir> -DSTAMP=<file> -P KynPublicHeaders.cmake
#
# MANIFEST holds one header per line, "<source path>|<path below kyn/>", and
# lines "root|<folder>" naming the include roots the sources are written
# against, in the order the compiler searches them. Inside the library a
# header includes another by its path below a root ("fuzzyset/universe.h",
# "simstruc.h"); in the written copy that include becomes
# <kyn/fuzzyset/universe.h>, so that an installed header never finds a
# user's file of the same name, and a user never finds ours by a bare name.
# An include that names no header of the manifest is an error: the installed
# tree would not compile on its own.
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${MANIFEST}" entries)
set(roots)
set(sources)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 first)
  list(GET fields 1 second)
  if(first STREQUAL "root")
    list(APPEND roots "${second}")
  else()
    list(APPEND sources "${first}")
    set("dest_of_${first}" "${second}")
  endif()
endforeach()

set(written)
foreach(source IN LISTS sources)
  set(dest "${dest_of_${source}}")
  file(READ "${source}" text)
  get_filename_component(own_dir "${source}" DIRECTORY)
  string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
  list(REMOVE_DUPLICATES includes)
  foreach(directive IN LISTS includes)
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" name "${directive}")
    # The compiler's order for a quoted include: the including file's own
    # folder, then the include roots.
    set(target "")
    foreach(dir IN ITEMS "${own_dir}" ${roots})
      get_filename_component(candidate "${dir}/${name}" ABSOLUTE)
      if(EXISTS "${candidate}")
        set(target "${candidate}")
        break()
      endif()
    endforeach()
    if(target STREQUAL "" OR NOT DEFINED "dest_of_${target}")
      message(FATAL_ERROR "${source}: \"${name}\" is not a public header; "
                          "the installed headers would not compile on their own")
    endif()
    string(REPLACE "${directive}" "#include <kyn/${dest_of_${target}}>" text "${text}")
  endforeach()

  # Unchanged copies keep their time stamps, so nothing that includes them
  # is rebuilt.
  set(out "${OUTPUT_DIR}/${dest}")
  set(old "")
  if(EXISTS "${out}")
    file(READ "${out}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${out}" "${text}")
  endif()
  list(APPEND written "${out}")
endforeach()

# Headers that were removed from the library leave the tree too.
file(GLOB_RECURSE present "${OUTPUT_DIR}/*")
foreach(file IN LISTS present)
  if(NOT file IN_LIST written)
    file(REMOVE "${file}")
  endif()
endforeach()

file(TOUCH "${STAMP}")
