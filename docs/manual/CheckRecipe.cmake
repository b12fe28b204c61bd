# Plays one recipe of the manual as CI does: its text imports, its walkthroughs replay, and the
# explorer, within a small bound, wins it and finds no dead end but those its page shows.
#   cmake -DTOOL=tw-tool -DRECIPE=NAME.yaml -DPAGE=NAME.html -DWORK=DIR -P CheckRecipe.cmake
# A dead end the page describes is shown on it exactly as the explorer prints it, each in a
# <pre class="dead-end"> of its own; the two lists must agree both ways, so that neither the
# page nor the recipe drifts from the other.
foreach(var TOOL RECIPE PAGE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckRecipe.cmake needs -D${var}=...")
  endif()
endforeach()
get_filename_component(name "${RECIPE}" NAME_WE)
if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "${name}: the recipe has no page (${PAGE})")
endif()

file(MAKE_DIRECTORY "${WORK}")
set(adventure "${WORK}/${name}.sk")
file(REMOVE "${adventure}")
execute_process(COMMAND "${TOOL}" import-text "${RECIPE}" "${adventure}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${name}: its text does not import (exit ${rc}):\n${out}")
endif()

execute_process(COMMAND "${TOOL}" test "${adventure}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${name}: a walkthrough fails (exit ${rc}):\n${out}")
endif()
if(NOT out MATCHES "(^|\n)PASS ")
  message(FATAL_ERROR "${name}: the recipe carries no walkthrough:\n${out}")
endif()
message(STATUS "${out}")

# Exit 1 is a dead end or a missed goal, both judged below; anything else is a failure.
execute_process(COMMAND "${TOOL}" explore "${adventure}" --max-states 20000 --threads 1
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT (rc EQUAL 0 OR rc EQUAL 1))
  message(FATAL_ERROR "${name}: the explorer did not finish (exit ${rc}):\n${out}${err}")
endif()
if(NOT out MATCHES "(^|\n)GOAL ending" OR out MATCHES "(^|\n)GOAL not reached")
  message(FATAL_ERROR "${name}: the explorer finds no win:\n${out}")
endif()

string(REGEX MATCHALL "DEAD END after [^\n]*" found "${out}")
file(READ "${PAGE}" page)
string(REGEX MATCHALL "<pre class=\"dead-end\">[^<]*</pre>" shown "${page}")
list(TRANSFORM shown REPLACE "^<pre class=\"dead-end\">[ \n]*([^<]*[^ \n<])[ \n]*</pre>$" "\\1")
list(SORT found)
list(SORT shown)
if(NOT found STREQUAL shown)
  string(REPLACE ";" "\n  " f "${found}")
  string(REPLACE ";" "\n  " s "${shown}")
  message(FATAL_ERROR "${name}: the explorer's dead ends are not those the page shows.\n"
    "The explorer finds:\n  ${f}\nThe page shows:\n  ${s}")
endif()
message(STATUS "${out}")
