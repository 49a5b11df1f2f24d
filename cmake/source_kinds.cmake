# SPDX-License-Identifier: GPL-3.0-or-later
# What a file of src/ is, by its path alone, for the build (which library it goes
# into) and for the include check (which rooms it may include):
#   entry - a program's main() and the tool's commands, linked into the programs;
#   ui    - Qt widgets: platform/, app/qt_*, and every window, dialog, panel or
#           bar (main_window_menus.cpp, criteria_panel.h, toolbar.cpp);
#   core  - everything else: plain C++ without Qt.
function(vantrel_source_kind rel out)
  if(rel STREQUAL "app/main.cpp" OR rel MATCHES "^app/tool_")
    set(${out} entry PARENT_SCOPE)
  elseif(rel MATCHES "^platform/" OR rel MATCHES "^app/qt_"
         OR rel MATCHES "(^|/|_)(window|dialog|panel|bar|toolbar)(_[a-z_]+)?\\.(cpp|h)$")
    set(${out} ui PARENT_SCOPE)
  else()
    set(${out} core PARENT_SCOPE)
  endif()
endfunction()
