# SPDX-License-Identifier: GPL-3.0-or-later
# The include check over a small tree with known faults: it must fail and name
# each upward include and each core file reaching into platform/ by file and
# line, and pass the includes that are allowed (a window's platform/ include).
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE}/src -P ${RULES}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${out}")
endif()
foreach(want
    "src/platform/services.h:3: #include \"lists/record_list.h\""
    "src/lists/labels.cpp:4: #include \"mainwin/main_view.h\""
    "src/tools/unplaced.h: room 'tools' has no place"
    "src/search/replace_command.cpp:3: #include \"platform/services.h\" (a file without Qt may not include platform/)")
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not reported: ${want}\nthe check said:\n${out}")
  endif()
endforeach()
foreach(unwanted "common/status.h" "search/search_criteria.h" "storage/item_fields.h" "labels_test.moc"
    "platform/busy_window.h" "storage/item_record.h")
  string(FIND "${out}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "an allowed include was reported: ${unwanted}\nthe check said:\n${out}")
  endif()
endforeach()
