# Run as cmake -P: copies the README's section "Setting up an office" (down to the next
# section of its level) into OUTPUT, as the installed documentation of that subject.
#   -DREADME=... -DOUTPUT=...
file(READ ${README} readme)
set(heading "\n## Setting up an office\n")
string(FIND "${readme}" "${heading}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no section \"## Setting up an office\".")
endif()
string(LENGTH "${heading}" skip)
math(EXPR start "${start} + ${skip}")
string(SUBSTRING "${readme}" ${start} -1 section)
string(FIND "${section}" "\n## " end)
if(NOT end EQUAL -1)
  string(SUBSTRING "${section}" 0 ${end} section)
endif()
# One level up: the section is the whole document.
string(REGEX REPLACE "\n#(#+ )" "\n\\1" section "\n${section}")
string(STRIP "${section}" section)
file(WRITE ${OUTPUT} "# Setting up an office\n\n${section}\n")
