// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window works on, owned by the application for the whole run and
// handed to each window as one object: the open library and its record list,
// the settings and pick lists, and the program's ways to ask, to show progress,
// to reach drives and printer, and to tell the date.
#include <filesystem>
#include <functional>

#include "common/drives.h"
#include "common/loan_date.h"
#include "common/prompts.h"
#include "storage/library_file.h"
#include "storage/pick_lists.h"
#include "storage/settings.h"

namespace vantrel {

class BusyProgress;
class Printer;
class RecordList;
class TooltipSwitch;

struct Services {
  Library& library;
  Settings& settings;
  // The media-type, category and rating lists of the combo boxes, sorted.
  PickLists& pick_lists;
  // The one record list: built by the list button, used by the list window.
  RecordList& record_list;
  Prompts& prompts;
  Progress& progress;
  Drives& drives;
  const Clock& clock;
  TooltipSwitch& tooltips;
  // Where ZOR.CFG, the pick lists and LIST.TXT live: the working folder.
  std::filesystem::path working_folder;
  // The program-wide printer (null in tests that print nothing).
  Printer* printer = nullptr;
  // Asks the application to shut down and start again once the caller's
  // handler has returned (the preferences' Save). Empty in tests without one.
  std::function<void()> request_restart = nullptr;
};

}  // namespace vantrel
