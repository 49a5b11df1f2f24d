// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's menus and menu items, held by name in code so that a mistyped
// one fails to compile instead of being looked up at run time. Each keeps its
// object name (tests and the accessibility tree find them by it).
#include <vector>

#include "search/search_criteria.h"

class QAction;
class QMenu;

namespace vantrel {

// A quick list's menu item with the criteria it lists by.
struct QuickListItem {
  QAction* action;
  QuickListPreset preset;
};

struct MenuItems {
  // File
  QMenu* file = nullptr;
  QAction* open = nullptr;
  QAction* create_new = nullptr;
  QMenu* recent = nullptr;
  QAction* merge = nullptr;
  QAction* copy_library = nullptr;
  QMenu* import_from = nullptr;
  QAction* import_ascii = nullptr;
  QAction* import_video_file = nullptr;
  QAction* import_music_file = nullptr;
  QMenu* export_to = nullptr;
  QAction* export_access = nullptr;
  QAction* export_ascii = nullptr;
  QAction* export_utf8 = nullptr;
  QAction* printer_setup = nullptr;
  QAction* exit = nullptr;
  // Edit
  QAction* copy_record = nullptr;
  QAction* paste_over = nullptr;
  QAction* paste_new = nullptr;
  QAction* go_to = nullptr;
  QAction* edit_record = nullptr;
  QAction* undo = nullptr;
  QAction* kill_record = nullptr;
  QAction* add_record = nullptr;
  QMenu* speed_options = nullptr;
  QAction* speed_media_type = nullptr;
  QAction* speed_category = nullptr;
  QAction* speed_location = nullptr;
  QAction* first = nullptr;
  QAction* previous = nullptr;
  QAction* next = nullptr;
  QAction* last = nullptr;
  QAction* loan_out = nullptr;
  QAction* receive_back = nullptr;
  // Reports
  QAction* totals = nullptr;
  QAction* list_matches = nullptr;
  QAction* list_all = nullptr;
  QMenu* personal_favorites = nullptr;
  QMenu* industry_rated = nullptr;
  std::vector<QuickListItem> quick_lists;  // every preset item of QUICK LISTS, in menu order
  QAction* loans_by_age = nullptr;         // QUICK LISTS > ON LOAN longer than…, which asks for the days
  // Tools
  QMenu* tools = nullptr;
  QAction* sort = nullptr;
  QAction* compress = nullptr;
  QAction* explain_compress = nullptr;
  QAction* bulk_loan = nullptr;
  QAction* search_replace = nullptr;
  QAction* backup = nullptr;
  QAction* configure = nullptr;
  // Network Mode
  QMenu* network = nullptr;
  QAction* edit_mode = nullptr;
  QAction* view_mode = nullptr;
  // Help
  QAction* manual = nullptr;
  QAction* popup_help = nullptr;
  QAction* about = nullptr;
};

}  // namespace vantrel
