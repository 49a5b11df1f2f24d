// SPDX-License-Identifier: GPL-3.0-or-later
// The SAMPLES library as the build makes it (read back by vantrel-tool, as a
// user would), and the first start that puts it beside the new default library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/sample_library.h"
#include "app/startup.h"
#include "storage/pick_lists.h"
#include "support/record_bytes.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Checks the shipped sample library from two sides. The first tests run the command line tool in a
// shell, split its combined output into lines and judge the file by what the tool prints, either
// as named values or as one JSON object per line. The later tests call the start-up code in
// temporary folders and look at which files appear there and what they hold. Their fixture works
// on its own copy of the samples, so a test may delete its source.
std::string ToolOutput(const std::string& args, int* exit_code) {
  const std::string command = std::string(VANTREL_TOOL_PATH) + " " + args + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // pclose waits for the tool to end, so the exit status is known only after the output has been
  // read. When popen fails the function returns earlier and leaves *exit_code alone, and the -1
  // set by the callers then fails their check for 0.
  const int status = pclose(pipe);
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Splits each line at its first ": ", so a value may itself contain a colon; a line without that
// pair is skipped.
std::map<std::string, std::string> InfoOf(const std::string& path) {
  int rc = -1;
  std::string out = ToolOutput("info '" + path + "'", &rc);
  EXPECT_EQ(rc, 0) << out;
  std::map<std::string, std::string> info;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (size_t colon = line.find(": "); colon != std::string::npos)
      info[line.substr(0, colon)] = line.substr(colon + 2);
    start = end + 1;
  }
  return info;
}

std::vector<nlohmann::json> DumpOf(const std::string& path) {
  int rc = -1;
  std::string out = ToolOutput("dump '" + path + "'", &rc);
  EXPECT_EQ(rc, 0) << out;
  std::vector<nlohmann::json> records;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // Without a final newline end is npos, and substr cuts the oversized count to what is left. A
    // blank line, or text that is not JSON, makes parse throw and so fails the test.
    records.push_back(nlohmann::json::parse(out.substr(start, end - start)));
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return records;
}

TEST(SampleLibrary, IsACompleteLibraryThatTheToolReads) {
  std::map<std::string, std::string> info = InfoOf(VANTREL_SAMPLES_PATH);
  const int count = std::stoi(info["records"]);
  EXPECT_GE(count, 60);
  EXPECT_LE(count, 120);
  EXPECT_EQ(info["format version"], "5.2");
  EXPECT_EQ(info["edit lock"], "false");
  EXPECT_EQ(info["stale slots"], "0");
  EXPECT_EQ(info["last slot"], "complete");
  // Each record but the last takes 1500 bytes and the last one 1357, so 60 records make 59 * 1500
  // + 1357 = 89857 bytes.
  EXPECT_EQ(std::filesystem::file_size(VANTREL_SAMPLES_PATH), static_cast<uintmax_t>((count - 1) * 1500 + 1357));
  EXPECT_EQ(DumpOf(VANTREL_SAMPLES_PATH).size(), static_cast<size_t>(count));
}

// What the samples are there to show: the kinds of items, the shipped lists,
// loans current and past, a set under one catalog number, ratings and values,
// notes of several lines and letters beyond ASCII.
TEST(SampleLibrary, ShowsWhatALibraryHolds) {
  std::vector<nlohmann::json> records = DumpOf(VANTREL_SAMPLES_PATH);
  ASSERT_FALSE(records.empty());
  const std::set<std::string> media(DefaultMediaTypes().begin(), DefaultMediaTypes().end());
  const std::set<std::string> categories(DefaultCategories().begin(), DefaultCategories().end());
  std::set<std::string> media_used, categories_used, kinds, ratings;
  std::map<std::string, int> catalog_numbers;
  int on_loan = 0, returned = 0, valued = 0, multi_line = 0, beyond_ascii = 0;
  for (const nlohmann::json& r : records) {
    const std::string title = r["Title"];
    EXPECT_FALSE(title.empty());
    const std::string m = r["Media_Type"], c = r["Category"];
    EXPECT_TRUE(media.count(m)) << title << ": media type " << m;
    EXPECT_TRUE(categories.count(c)) << title << ": category " << c;
    media_used.insert(m);
    categories_used.insert(c);
    // Cuts the category at its first blank or comma, so "MUSIC - Jazz" would count as the kind
    // MUSIC; a category with neither counts whole.
    kinds.insert(c.substr(0, c.find_first_of(" ,")));
    ratings.insert(std::to_string(r["Personal_Rating"].get<int>()));
    ++catalog_numbers[r["Catalog_Number"]];
    const std::string on_loan_to = r["On_Loan_To"];
    if (!on_loan_to.empty()) {
      ++on_loan;
      EXPECT_EQ(r["Loaned_On"].get<std::string>().size(), 10u) << title;
      EXPECT_GE(r["Times_Borrowed"].get<int>(), 1) << title;
    } else if (!r["Last_Loaned_To"].get<std::string>().empty()) {
      ++returned;
    }
    if (r["Value"].get<double>() > 0) ++valued;
    const std::string notes = r["Notes"];
    if (notes.find("\r\n") != std::string::npos) ++multi_line;
    // Counts string fields, not letters: the break leaves just the loop over one text, so two
    // accented letters in one title add 1, while one in the title and one in the notes add 2. The
    // bytes are read as unsigned because a signed char never reaches 0x80.
    for (const nlohmann::json& v : r)
      if (v.is_string())
        for (unsigned char ch : v.get<std::string>())
          if (ch >= 0x80) {
            ++beyond_ascii;
            break;
          }
  }
  EXPECT_GE(media_used.size(), 15u);
  EXPECT_GE(categories_used.size(), 15u);
  for (const char* kind : {"BOOK", "MUSIC", "GENERAL", "GAME", "Software", "FILE", "Inventory"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_GE(ratings.size(), 5u);
  EXPECT_GE(on_loan, 3);
  EXPECT_GE(returned, 3);
  EXPECT_GE(valued, 20);
  EXPECT_GE(multi_line, 10);
  EXPECT_GE(beyond_ascii, 3);
  // Items without a catalog number share the empty key, which would pass for a set if it were not
  // left out.
  int shared = 0;
  for (const auto& [number, n] : catalog_numbers)
    if (!number.empty() && n >= 3) ++shared;
  EXPECT_GE(shared, 1) << "no set of three or more items shares a catalog number";
}

struct FirstStart : ::testing::Test {
  TempDir dir;
  TempDir shipped;
  // Built from shipped, which must stay declared above it: members are initialised in the order of
  // their declaration.
  std::string source = shipped.file("SAMPLES.ZOR");
  Settings settings;
  Library library;
  testing::ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};

  void SetUp() override { WriteBytes(source, ReadBytes(VANTREL_SAMPLES_PATH)); }
  // Closes the library whatever the status is, so the tests look at the files after it has let go
  // of them.
  Status Start() {
    Status s = OpenStartupLibrary(dir.path(), settings, library, prompts, source);
    library.Close();
    return s;
  }
};

TEST_F(FirstStart, PutsTheSamplesBesideTheNewDefaultLibrary) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(std::filesystem::exists(dir.file("RECORDS.ZOR")));
  EXPECT_EQ(ReadBytes(dir.file(kSampleLibraryName)), ReadBytes(source));
  // Nothing but the two libraries: the copy left no temporary behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(FirstStart, LeavesAnExistingLibraryAndSamplesAlone) {
  // A folder whose default library exists already: no first start.
  WriteBytes(dir.file("RECORDS.ZOR"), testing::LibraryBytes({testing::RecordBytes::Blank().title("Mine")}));
  ASSERT_TRUE(Start());
  EXPECT_FALSE(std::filesystem::exists(dir.file(kSampleLibraryName)));

  // A SAMPLES.ZOR of the user's own is never replaced.
  TempDir fresh;
  // This folder has no RECORDS.ZOR, so the start counts as a first one and the user's file alone
  // stands against the copy.
  WriteBytes(fresh.file(kSampleLibraryName), "the user's own");
  ASSERT_TRUE(OpenStartupLibrary(fresh.path(), settings, library, prompts, source));
  library.Close();
  EXPECT_EQ(ReadBytes(fresh.file(kSampleLibraryName)), "the user's own");
}

TEST_F(FirstStart, WithoutShippedSamplesStartsAsBefore) {
  // SetUp has already written the source; removing it leaves a path that names no file, and the
  // start must still succeed.
  std::filesystem::remove(source);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(std::filesystem::exists(dir.file("RECORDS.ZOR")));
  EXPECT_FALSE(std::filesystem::exists(dir.file(kSampleLibraryName)));
}

TEST_F(FirstStart, ADefaultLibraryElsewhereGetsNoSamples) {
  TempDir elsewhere;
  // The setting moves the default library out of the data folder. It is created in the other
  // folder, yet neither folder receives samples.
  settings.DefaultLibrary.set((elsewhere.path() / "OTHER.ZOR").string());
  ASSERT_TRUE(Start());
  EXPECT_TRUE(std::filesystem::exists(elsewhere.file("OTHER.ZOR")));
  EXPECT_FALSE(std::filesystem::exists(dir.file(kSampleLibraryName)));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.file(kSampleLibraryName)));
}

TEST(PlaceSampleLibrary, ACopyThatCannotBeWrittenIsReported) {
  TempDir shipped;
  WriteBytes(shipped.file("SAMPLES.ZOR"), "library bytes");
  Status s = PlaceSampleLibrary(shipped.path() / "no such folder", shipped.file("SAMPLES.ZOR"));
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("SAMPLES library was not copied"), std::string::npos) << s.message();
}

}  // namespace
}  // namespace vantrel
