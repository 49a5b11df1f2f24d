# SPDX-License-Identifier: GPL-3.0-or-later
# Includes run downward only: each room of src/ may include the rooms listed
# for it here and nothing above. Run as a script:
#   cmake -DSOURCE_DIR=<src> -P include_rules.cmake
# It fails naming every offending file and line. A new room under src/ has to
# be given its place here before anything in it builds.
#
# common, storage: the record, the files, text and numbers (no commands).
# search, lending: the matcher, search and replace, the loan rules.
# lists, exchange, prefs: the commands, each beside its windows.
# platform: what every window takes (Services, prompts, busy window); it
# knows no command.
# mainwin and app: the main window and start-up, above everything.
#
# Across the rooms runs one more line: a file without Qt (cmake/source_kinds.cmake:
# not a window, dialog, panel or bar, not platform/ or app/qt_*) may not include
# platform/, whatever its room, or a command would reach the windows' services.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source_kinds.cmake)

set(allowed_common   common)
set(allowed_storage  common storage)
set(allowed_lending  common storage lending platform)
set(allowed_search   common storage lending search platform)
set(allowed_lists    common storage lending search lists platform)
set(allowed_exchange common storage lending search exchange platform)
set(allowed_prefs    common storage prefs platform)
set(allowed_platform common storage platform)
set(allowed_mainwin  common storage lending search lists exchange prefs platform mainwin)
set(allowed_app      common storage lending search lists exchange prefs platform mainwin app)
set(rooms common storage lending search lists exchange prefs platform mainwin app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "include_rules.cmake: SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT files)
set(faults "")
foreach(rel IN LISTS files)
  string(REGEX MATCH "^[^/]+" room "${rel}")
  if(NOT room IN_LIST rooms)
    string(APPEND faults "\n  src/${rel}: room '${room}' has no place in cmake/include_rules.cmake")
    continue()
  endif()
  vantrel_source_kind(${rel} kind)
  file(STRINGS ${SOURCE_DIR}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(inc IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${inc}")
    # Only rooms of src/ are ruled; "ui_application_test.moc" and the like pass.
    if(NOT target IN_LIST rooms)
      continue()
    endif()
    if(kind STREQUAL "core" AND target STREQUAL "platform")
      set(why "a file without Qt may not include platform/")
    elseif(NOT target IN_LIST allowed_${room})
      string(REPLACE ";" ", " may "${allowed_${room}}")
      set(why "${room}/ may include only ${may}")
    else()
      continue()
    endif()
    # The line number, for the message: count the lines before the include.
    file(READ ${SOURCE_DIR}/${rel} text)
    string(FIND "${text}" "${inc}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks line)
    math(EXPR line "${line} + 1")
    string(STRIP "${inc}" inc)
    string(APPEND faults "\n  src/${rel}:${line}: ${inc} (${why})")
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run upward or sideways between rooms or layers:${faults}")
endif()
