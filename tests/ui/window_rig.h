#pragma once
// What a window runs over, as the program builds it, in a temporary folder
// that is also the working folder: a library, settings, pick lists, the record
// list, scripted prompts that fail the Qt test, recorded progress, fixed drives
// and a fixed date. A window test's fixture derives from it and builds its
// window over `services`.
#include <utility>

#include "common/loan_date.h"
#include "lists/record_list.h"
#include "platform/services.h"
#include "platform/tooltip_switch.h"
#include "storage/library_file.h"
#include "storage/pick_lists.h"
#include "storage/settings.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"

namespace vantrel::testing {

struct WindowRig {
  explicit WindowRig(FileOpener opener = PosixFileOpener()) : library(std::move(opener)) {}

  TempDir dir;
  Library library;
  Settings settings;
  ScriptedPrompts prompts{QtFail};
  RecordingProgress progress;
  PickLists pick_lists;
  RecordList record_list;
  FixedDrives drives;
  FixedClock clock{{1995, 10, 25}};
  TooltipSwitch tooltips;
  Services services{library, settings, pick_lists, record_list, prompts, progress, drives, clock, tooltips,
                    dir.path()};
};

}  // namespace vantrel::testing
