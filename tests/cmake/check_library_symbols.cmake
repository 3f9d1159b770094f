# Script mode (cmake -P): fails when a static library defines an external
# symbol at global scope whose name is not on the allow-list.
#
#   cmake -DNM=<nm> -DALLOW_LIST=<file> -DLIBRARIES=<a>|<b>... -P check_library_symbols.cmake
#
# A user's program is linked with our archives. Any function, variable or
# class the archives define at global scope shares one name space with the
# user's own: the same name with the same signature either fails to link or,
# worse, silently takes the place of ours for the library's own callers. So
# every external symbol is reduced to its outermost name (the function or
# variable itself, or the class or namespace that holds it) and that name
# must be on the allow-list: the library's documented names and the
# namespaces we and our dependencies live in. A helper added without
# internal linkage or a namespace fails here, in every build type: weak
# copies of inline functions count as well.
cmake_minimum_required(VERSION 3.25)

foreach(var NM ALLOW_LIST LIBRARIES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")

# The allow-list: one name a line; '#' starts a comment.
file(STRINGS "${ALLOW_LIST}" lines)
set(allowed)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(NOT line STREQUAL "")
    list(APPEND allowed "${line}")
  endif()
endforeach()

# Operator names of the mangling that can stand at global scope here.
set(op_ls "operator<<")
set(op_rs "operator>>")
set(op_eq "operator==")
set(op_ne "operator!=")
set(op_lt "operator<")
set(op_gt "operator>")
set(op_le "operator<=")
set(op_ge "operator>=")
set(op_nw "operator new")
set(op_na "operator new[]")
set(op_dl "operator delete")
set(op_da "operator delete[]")

# outer_name(<mangled> <result var>): the outermost name of a symbol, or ""
# for names a program may not define itself (reserved names, which belong
# to the compiler and its run-time libraries, and the placement forms of
# new and delete, which only the standard library defines). A global
# operator is named by the operator and the classes among its operands
# ("operator<< CRuleList"): it belongs to those classes, as argument-
# dependent lookup finds it through them, and is allowed when one of them is.
function(outer_name symbol out)
  set(${out} "" PARENT_SCOPE)
  if(symbol MATCHES "^__" OR symbol MATCHES "^_[A-Y]" OR symbol MATCHES "^\\." OR
     symbol MATCHES "^DW\\.ref\\." OR symbol MATCHES "^_Z(nwmPv|namPv|dlPvS_|daPvS_)$")
    return()
  endif()
  if(NOT symbol MATCHES "^_Z")
    # A variable or function with C linkage, or a variable at global scope.
    set(${out} "${symbol}" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${symbol}" 2 -1 rest)
  while(TRUE)
    # Special names: virtual tables, type information, VTTs, thunks, guard
    # variables, reference temporaries, thread-local wrappers and local
    # entities all belong to the name that follows.
    if(rest MATCHES "^T[VIST]")
      # Of a pointer or reference type too: the type it points to.
      string(REGEX REPLACE "^T[VIST][PRKVO]*" "" rest "${rest}")
    elseif(rest MATCHES "^TC")
      string(SUBSTRING "${rest}" 2 -1 rest)
    elseif(rest MATCHES "^(Th|Tv|Tc)[n0-9_]*")
      string(REGEX REPLACE "^T[hvc]n?[0-9]+_(n?[0-9]+_)?" "" rest "${rest}")
    elseif(rest MATCHES "^(GV|GR|TH|TW)")
      string(SUBSTRING "${rest}" 2 -1 rest)
    elseif(rest MATCHES "^Z")
      string(SUBSTRING "${rest}" 1 -1 rest)
    elseif(rest MATCHES "^N")
      string(REGEX REPLACE "^N[rVK]*[RO]?" "" rest "${rest}")
    else()
      break()
    endif()
  endwhile()
  if(rest MATCHES "^St" OR rest MATCHES "^S[absiod]")
    set(${out} "std" PARENT_SCOPE)
  elseif(rest MATCHES "^([0-9]+)")
    # <length><identifier>
    set(length "${CMAKE_MATCH_1}")
    string(LENGTH "${length}" digits)
    string(SUBSTRING "${rest}" ${digits} ${length} name)
    set(${out} "${name}" PARENT_SCOPE)
  elseif(rest MATCHES "^([a-z][a-z])")
    set(code "${CMAKE_MATCH_1}")
    if(DEFINED op_${code})
      set(name "${op_${code}}")
    else()
      set(name "operator code ${code}")
    endif()
    string(SUBSTRING "${rest}" 2 -1 rest)
    set(operands)
    while(rest MATCHES "([0-9]+)(.*)")
      set(length "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
      string(SUBSTRING "${rest}" 0 ${length} operand)
      string(SUBSTRING "${rest}" ${length} -1 rest)
      list(APPEND operands "${operand}")
    endwhile()
    set(${out} "${name}" ${operands} PARENT_SCOPE)
  else()
    set(${out} "?${symbol}" PARENT_SCOPE)
  endif()
endfunction()

set(failures)
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND "${NM}" --defined-only --extern-only "${library}"
    RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${library}: ${errors}")
  endif()
  # "<address> <type> <symbol>"; member headers and blank lines drop out.
  string(REGEX MATCHALL "[0-9a-fA-F]+ [A-Za-z] [^\n]+" entries "${listing}")
  set(count 0)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" symbol "${entry}")
    math(EXPR count "${count} + 1")
    outer_name("${symbol}" name)
    if(name STREQUAL "" OR name IN_LIST allowed)
      continue()
    endif()
    if(name MATCHES "^operator")
      list(POP_FRONT name operator)
      set(ok FALSE)
      foreach(operand IN LISTS name)
        if(operand IN_LIST allowed)
          set(ok TRUE)
        endif()
      endforeach()
      if(ok)
        continue()
      endif()
      list(JOIN name " " operands)
      set(name "${operator} ${operands}")
    endif()
    list(APPEND failures "${library}: ${name}: ${symbol}")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${library} defines no external symbol: is it the right file?")
  endif()
  message(STATUS "${library}: ${count} external symbols checked")
endforeach()

if(failures)
  # An archive may hold several copies of a weak symbol.
  list(REMOVE_DUPLICATES failures)
  list(LENGTH failures failed)
  list(JOIN failures "\n" failures)
  # Demangled for the reader, when the tool is at hand.
  get_filename_component(bin "${NM}" DIRECTORY)
  find_program(CXXFILT NAMES c++filt HINTS "${bin}")
  if(CXXFILT)
    set(raw "${CMAKE_CURRENT_BINARY_DIR}/library_symbols_failures.txt")
    file(WRITE "${raw}" "${failures}\n")
    execute_process(COMMAND "${CXXFILT}" INPUT_FILE "${raw}" OUTPUT_VARIABLE failures)
  endif()
  # Unwrapped, one symbol a line: "<library>: <outermost name>: <symbol>".
  message("${failures}")
  message(FATAL_ERROR
    "${failed} external symbols at global scope are not on ${ALLOW_LIST}. "
    "Give a helper internal linkage (an unnamed namespace) or put it in kyn::detail; "
    "add a name to the list only when it is part of the library's documented interface.")
endif()
