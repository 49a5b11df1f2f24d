// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/main_commands_fuzz.h"

#include <filesystem>

#include "mainwin/main_commands.h"
#include "search/search_criteria.h"
#include "storage/library_file.h"
#include "support/fake_main_view.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

// Turns a byte string into a small library file and a run of main-window commands, and checks the
// file length, count and current record after each command. Input hands out the bytes in order,
// and FuzzPrompts draws its answers from the same Input as the command loop, so a question asked
// by a command shifts the meaning of the bytes after it. The same input therefore has to meet the
// same questions to replay a failure.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  // Past the end this gives 0 without moving, so even an empty input builds a library, and
  // questions still get an answer (No, or record 0).
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t int32() {
    uint32_t v = 0;
    // Lowest byte first: 1, 0, 0, 0 gives 1, and four bytes of 255 give -1.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Answers every question from the input: Yes or No, a typed record number.
class FuzzPrompts : public Prompts {
 public:
  explicit FuzzPrompts(Input& in) : in_(in) {}
  Answer message(const std::string&, Icon, Buttons buttons, const std::string&) override {
    if (buttons == Buttons::Ok) return Answer::Ok;
    return in_.byte() % 2 ? Answer::Yes : Answer::No;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return std::to_string(in_.int32());
  }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }

 private:
  Input& in_;
};

}  // namespace

std::vector<std::string> RunMainCommandsFuzz(const uint8_t* data, size_t size, const std::string& dir) {
  std::vector<std::string> failures;
  Input in(data, size);
  const std::string path = (std::filesystem::path(dir) / "FUZZ.ZOR").string();
  // One to four records. The order of these reads is the input format: a read added or moved here
  // changes what saved inputs do.
  const int records = 1 + in.byte() % 4;
  const int32_t stored_count = in.int32();
  std::vector<std::string> slots;
  for (int i = 1; i <= records; ++i) {
    RecordBytes r = RecordBytes::Blank().title("R" + std::to_string(i)).personal_rating(static_cast<int16_t>(i));
    if (i == 1) r.record_count(stored_count).edit_lock(in.byte() % 2);
    slots.push_back(r);
  }
  std::string bytes = LibraryBytes(slots);
  // One byte is at most 255, so this cuts 1 to 256 bytes.
  if (in.byte() % 4 == 0) bytes.resize(bytes.size() - 1 - in.byte() % 1000);  // last slot cut short
  WriteBytes(path, bytes);

  Library library;
  Settings settings;
  settings.NetworkMode = in.byte() % 2;
  FuzzPrompts prompts(in);
  RecordingProgress progress;
  FakeView view;
  MainCommands commands(library, settings, prompts, progress, view);
  if (!library.OpenLibraryFile(path)) return {"the library did not open"};
  commands.ChooseStartMode();
  commands.ShowCurrentRecord();
  // The length limit below rounds the starting size up to whole slots and takes off 143: 4000
  // bytes become 4500, so 4357 are allowed.
  const int64_t slot_bytes = 1500;
  // Storing a record cut short makes its slot whole again, and no more.
  int64_t allowed = (static_cast<int64_t>(bytes.size()) + slot_bytes - 1) / slot_bytes * slot_bytes - 143;

  // A command may use up the input part-way through its step; the checks still run for that step.
  for (int step = 0; step < 64 && !in.done(); ++step) {
    const uint8_t op = in.byte();
    SearchCriteria criteria;
    // The high bit adds search criteria at the cost of three more bytes, whichever command
    // follows: 0x86 is 134, and 134 % 12 is 2, a Next with criteria.
    if (op & 0x80) {
      criteria.search_by = SearchByAt(1 + in.byte() % 14);
      criteria.lock_type = LockTypeAt(in.byte() % 5);
      criteria.lock_on = std::to_string(in.byte() % 12);
    }
    switch (op % 12) {
      case 0: commands.First(); break;
      case 1: commands.Last(); break;
      case 2: commands.Next(criteria); break;
      case 3: commands.Previous(criteria); break;
      case 4: commands.GoTo(); break;
      case 5: commands.IndexBarPress(in.byte(), 1 + in.byte()); break;
      case 6:
        commands.AddRecord();
        // Raised to the new length, so that later commands are held to the file as the append left
        // it.
        allowed = std::max(allowed, library.FileLength());  // an append adds one slot
        break;
      case 7: commands.DeleteRecord(); break;
      case 8: view.fields.title = "typed " + std::to_string(step); break;
      case 9: commands.CopyRecord(); break;
      case 10: commands.PasteOverRecord(); break;
      case 11: (library.EditMode ? commands.ViewModeCommand() : commands.EditModeCommand()); break;
    }
    const int64_t length = library.FileLength();
    // Rounded up, so a last slot cut short still counts: 4357 bytes are 3 slots.
    const int64_t slots_present = (length + slot_bytes - 1) / slot_bytes;
    if (op % 12 != 6 && length > allowed)
      failures.push_back("step " + std::to_string(step) + ": the file grew to " + std::to_string(length));
    if (op % 12 == 6 && length > allowed + slot_bytes)
      failures.push_back("step " + std::to_string(step) + ": an append wrote more than one slot");
    if (library.record_count() < 1 || library.record_count() > slots_present)
      failures.push_back("step " + std::to_string(step) + ": count " + std::to_string(library.record_count()) +
                         " for " + std::to_string(slots_present) + " slots");
    if (library.CurrentRecord < 1 || library.CurrentRecord > library.record_count())
      failures.push_back("step " + std::to_string(step) + ": current record " + std::to_string(library.CurrentRecord));
    // Stops at the first bad step, but still goes through Shutdown.
    if (!failures.empty()) break;
  }
  (void)commands.Shutdown(dir);
  return failures;
}

}  // namespace vantrel::testing
