// vantrel-tool: looks into a library file from the command line without ever
// writing to it.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/ansi_text.h"
#include "storage/block_file.h"
#include "storage/library_file.h"
#include "storage/library_inspect.h"

namespace {

using namespace vantrel;

constexpr const char* kUsage =
    "usage: vantrel-tool COMMAND LIBRARY\n"
    "\n"
    "Commands (the library file is only read, never written):\n"
    "  info LIBRARY   record count, format version, edit lock, file length, stale slots, cut short\n"
    "  dump LIBRARY   one JSON object per live record with its seventeen item fields;\n"
    "                 texts in UTF-8 with trailing blanks and NUL bytes removed\n";

int Fail(const std::string& message) {
  std::cerr << "vantrel-tool: " << message << "\n";
  return 1;
}

int Info(const std::string& path) {
  Library library(ReadOnlyFileOpener());
  if (Status s = OpenForInspection(library, path); !s) return Fail(s.message());
  LibrarySummary summary;
  if (Status s = SummarizeLibrary(library, summary); !s) return Fail(s.message());
  std::cout << "records: " << summary.record_count << "\n"
            << "record count stored: " << summary.stored_record_count << "\n"
            << "format version: " << AnsiToUtf8(summary.format_version) << "\n"
            << "edit lock: " << (summary.edit_lock ? "true" : "false") << "\n"
            << "file length: " << summary.file_length << "\n"
            << "stale slots: " << summary.stale_slots << "\n"
            << "last slot: "
            << (summary.last_slot_bytes_short
                    ? "cut short (" + std::to_string(summary.last_slot_bytes_short) + " of " +
                          std::to_string(ItemRecord::kSize) + " bytes)"
                    : std::string("complete"))
            << "\n";
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

int Dump(const std::string& path) {
  Library library(ReadOnlyFileOpener());
  if (Status s = OpenForInspection(library, path); !s) return Fail(s.message());
  ItemRecord record;
  for (int32_t n = 1; n <= library.record_count(); ++n) {
    ReadResult r = library.ReadRecord(n, record);
    if (r == ReadResult::Error)
      return Fail("cannot read record " + std::to_string(n) + " of " + path + ": " +
                  library.last_error());
    // A count larger than the file holds: nothing more is there to show.
    if (r == ReadResult::EndOfFile) break;
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    for (const ItemFieldValue& f : ItemFieldValues(record)) {
      switch (f.kind) {
        case ItemFieldValue::Kind::Text:
          line[f.name] = AnsiToUtf8(f.text);
          break;
        case ItemFieldValue::Kind::Integer:
          line[f.name] = f.integer;
          break;
        case ItemFieldValue::Kind::Double:
          line[f.name] = f.number;  // not finite: written as null
          break;
      }
    }
    std::cout << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  }
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  if (command == "-h" || command == "--help" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command != "info" && command != "dump") {
    Fail("unknown command '" + command + "' (try: vantrel-tool --help)");
    return 2;
  }
  if (args.size() != 2) {
    Fail("'" + command + "' takes exactly one argument: the library file");
    return 2;
  }
  return command == "info" ? Info(args[1]) : Dump(args[1]);
}
