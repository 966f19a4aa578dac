# desktop_exec_value(OUT PROGRAM): the Exec value of a desktop entry that
# starts PROGRAM, by the same rules as src/desktop/exec_line.cpp (read there
# why a path holding % starts through env). Used by the install rules, where
# the prefix, and so the path, is known only at install time.
function(desktop_exec_value out program)
  if(program MATCHES "^[A-Za-z0-9/._+-]+$")
    set(${out} "${program}" PARENT_SCOPE)
    return()
  endif()
  set(value "${program}")
  # Backslashes first, so the ones added below are not doubled again.
  string(REPLACE "\\" "\\\\\\\\" value "${value}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\\\${special}" value "${value}")
  endforeach()
  string(REPLACE "%" "%%" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(value "\"${value}\"")
  if(program MATCHES "%")
    set(value "env ${value}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
