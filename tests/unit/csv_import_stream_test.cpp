// SPDX-License-Identifier: GPL-3.0-or-later
// IMPORT from ASCII (comma delimited) read in pieces: the same library
// whatever the piece size, the file checked whole before anything is written
// (too many records, a file that changes between the passes), the "?"
// characters counted only where the fields keep them, and UTF-16 files that
// carry no byte-order mark.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "exchange/csv_import.h"
#include "exchange/import_common.h"
#include "support/edited_library.h"
#include "support/generated_csv.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Runs the CSV import against a small library and checks what it stores, what it counts and what
// it refuses. Request writes the source bytes to disk and returns a request, whose callbacks and
// piece size a test may change before ImportCsvRecords reads the file. The import goes over the
// source once to check it and again to store it, and asks about unmappable characters in between,
// a point one test uses to change the file. The source lies in a folder of its own, so
// ExpectUnchanged can demand that the library's folder holds nothing but LIB.ZOR.
struct Fixture : testing::EditedLibrary {
  using EditedLibrary::EditedLibrary;

  CsvImportRequest Request(const std::string& bytes, std::span<const CsvMatch> matches,
                           CsvEncoding encoding = CsvEncoding::Windows1252) {
    WriteBytes(csv, bytes);
    return CsvImportRequest{library, csv, matches, encoding, false, false, progress};
  }
  void ExpectUnchanged() {
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(Files(), std::set<std::string>{"LIB.ZOR"});
  }

  // Must be declared before csv, whose initializer uses it: members are initialized in the order
  // of their declaration.
  TempDir source_dir;
  std::string csv = source_dir.file("list.csv");
  testing::RecordingProgress progress;
};

std::string Lines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "t" + std::to_string(i) + ",x\r\n";
  return out;
}

// Writes the low byte of each unit first and no byte-order mark. A character outside the 16-bit
// range arrives as two surrogate units and comes out as four bytes.
std::string Utf16Le(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(CsvImportInPieces, EveryPieceSizeImportsTheSameLibrary) {
  // Quoted breaks, doubled quotes, multi-byte characters and a surrogate pair,
  // in UTF-8 and in UTF-16 without a mark.
  const std::u16string text =
      u"\"caf\u00E9 \u20AC\",\"say \"\"hi\"\"\",\"line 1\r\nline 2\"\r\n\r\nb\U0001F600,\"\u00FF\",n\r\n";
  const std::string utf8 =
      "\"caf\xC3\xA9 \xE2\x82\xAC\",\"say \"\"hi\"\"\",\"line 1\r\nline 2\"\r\n\r\nb\xF0\x9F\x98\x80,\"\xC3\xBF\",n\r\n";
  const CsvMatch m[] = {{1, CsvTarget::Title}, {2, CsvTarget::Artist}, {3, CsvTarget::Notes}};
  struct Case {
    const char* what;
    std::string bytes;
    CsvEncoding encoding;
  } cases[] = {{"UTF-8", utf8, CsvEncoding::Utf8}, {"unmarked UTF-16", Utf16Le(text), CsvEncoding::Utf16Le}};
  for (const Case& c : cases) {
    std::string whole;
    // Borders after every byte, at odd and even offsets, and none at all.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{7}, size_t{64}, kCsvChunkSize}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(chunk));
      Fixture f(2);
      CsvImportRequest q = f.Request(c.bytes, m, c.encoding);
      q.accept_unmappable = [](int32_t n) { return n == 1; };  // the emoji
      q.chunk_size = chunk;
      Result<CsvImportCount> r = ImportCsvRecords(q);
      ASSERT_TRUE(r.status) << r.status.message();
      EXPECT_EQ(r.outcome.imported, 2);
      if (chunk == 1) {
        whole = ReadBytes(f.path);
        EXPECT_EQ(f.Titles(), (std::vector<std::string>{"caf\xE9 \x80", "b?"}));
        ItemRecord rec;
        ASSERT_EQ(f.library.ReadRecord(1, rec), ReadResult::Ok);
        EXPECT_EQ(rec.Artist.trimmed(), "say \"hi\"");
        EXPECT_EQ(rec.Notes.trimmed_right(), "line 1\r\nline 2");
      } else {
        EXPECT_EQ(ReadBytes(f.path), whole);
      }
    }
  }
}

TEST(CsvImportInPieces, TheQuestionAndTheReportCountOnlyTheCharactersStored) {
  // One character of three UTF-8 bytes with no place in Windows-1252. Each one becomes a single
  // "?".
  const std::string cjk = "\xE4\xB8\xAD";
  // Title (50 wide): 49 letters, then 3 unmappable of which 1 is kept.
  // Rated (5): 4 letters and 2, 1 kept. Notes (1000, with CR LF after each
  // field): 998 letters and 3, 2 kept. A quantity keeps no text at all.
  const std::string line = std::string(49, 't') + cjk + cjk + cjk + ",abcd" + cjk + cjk + "," + std::string(998, 'n') +
                           cjk + cjk + cjk + "," + cjk + "5," + cjk + "\r\n";
  const CsvMatch m[] = {{1, CsvTarget::Title},
                        {2, CsvTarget::IndustryRating},
                        {3, CsvTarget::Notes},
                        {4, CsvTarget::Quantity},
                        {5, CsvTarget::Location}};
  Fixture f(2);
  CsvImportRequest q = f.Request(line + line, m, CsvEncoding::Utf8);
  // Starts at -1, so that a question never asked differs from one asked with a count of 0.
  int32_t asked = -1;
  // The comma operator stores the count first, then returns true to accept it.
  q.accept_unmappable = [&asked](int32_t n) { return asked = n, true; };
  Result<CsvImportCount> r = ImportCsvRecords(q);
  ASSERT_TRUE(r.status) << r.status.message();
  // Each line keeps 1 in the title, 1 in Rated, 2 in the notes, none in the quantity and 1 in the
  // location. That makes 5, and the line is imported twice.
  EXPECT_EQ(asked, 2 * 5);
  EXPECT_EQ(r.outcome.unmappable, 2 * 5);
  ItemRecord rec;
  ASSERT_EQ(f.library.ReadRecord(2, rec), ReadResult::Ok);
  EXPECT_EQ(rec.Title.stored(), std::string(49, 't') + "?");
  EXPECT_EQ(rec.Rated.stored(), "abcd?");
  // 998 letters and two question marks fill all 1000 bytes, which leaves no room for the CR LF.
  EXPECT_EQ(rec.Notes.stored(), std::string(998, 'n') + "??");
  EXPECT_EQ(rec.Location.trimmed(), "?");
}

TEST(CsvImportInPieces, AFileOfTooManyRecordsIsRefusedWithItsCountAndNothingWritten) {
  const CsvMatch m[] = {{1, CsvTarget::Title}};
  {
    SCOPED_TRACE("the import: 32,001 records");
    Fixture f(3);
    Result<CsvImportCount> r = ImportCsvRecords(f.Request(Lines(32001), m));
    EXPECT_EQ(r.status.message(),
              "The file holds 32,001 records; an import takes at most 32,000.  Import aborted; the library is as "
              "it was.");
    // No caption means the refusal came before any progress was shown.
    EXPECT_TRUE(f.progress.captions.empty());
    f.ExpectUnchanged();
  }
  {
    SCOPED_TRACE("the import: 40,000 records of 2 KB, made as they are read");
    Fixture f(3);
    CsvImportRequest q = f.Request("", m);
    int passes = 0;
    // Replaces the opening of the file, so the empty file on disk is not read. About 80 MB of
    // records are generated in its place.
    q.open = [&passes](const std::filesystem::path&) {
      ++passes;
      return Result<std::unique_ptr<CsvSource>>{std::make_unique<testing::GeneratedCsv>(40000, 2000), Status::Ok()};
    };
    Result<CsvImportCount> r = ImportCsvRecords(q);
    // The message names all 40,000 records, so the count goes on past the limit to the end of the
    // source.
    EXPECT_EQ(r.status.message(), CsvTooManyText(40000));
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(f.progress.captions.empty());
    f.ExpectUnchanged();
  }
  // The menu command cannot know yet whether line 1 names the fields.
  for (const auto& [lines, outcome] :
       {std::pair{32002, CsvOpenOutcome::Refused}, std::pair{32001, CsvOpenOutcome::Ready}}) {
    SCOPED_TRACE("the menu command: " + std::to_string(lines) + " records");
    Fixture f(1);
    WriteBytes(f.csv, Lines(lines));
    testing::ScriptedPrompts prompts{[](const std::string& message) { ADD_FAILURE() << message; }};
    if (outcome == CsvOpenOutcome::Refused) prompts.expect_message(CsvTooManyText(lines));
    CsvFile file;
    EXPECT_EQ(OpenCsvForImport(f.csv, f.library, prompts, file), outcome);
    prompts.verify();
    f.ExpectUnchanged();
  }
}

TEST(CsvImportInPieces, AFileChangedBetweenThePassesIsRefused) {
  const CsvMatch m[] = {{1, CsvTarget::Title}};
  for (const std::string& changed : {Lines(4), Lines(6), Lines(5) + "\"open,x\r\n"}) {
    Fixture f(3);
    // The unmappable character in front is what makes the import ask its question. Without it the
    // callback below would not run and the file would stay as it was.
    CsvImportRequest q = f.Request("\xE4\xB8\xAD" + Lines(5), m, CsvEncoding::Utf8);
    // Asked between the passes: the file is changed behind the import's back.
    q.accept_unmappable = [&](int32_t) {
      WriteBytes(f.csv, changed);
      return true;
    };
    Result<CsvImportCount> r = ImportCsvRecords(q);
    EXPECT_FALSE(r.status);
    // The third change adds a quote that is never closed. For that one only the failure is
    // required, not this particular message.
    if (changed.find("open") == std::string::npos) {
      EXPECT_EQ(r.status.message(), kCsvChangedText);
    }
    f.ExpectUnchanged();
  }
}

// The file each pass reads is the real one; just before the second pass opens
// it, `change` rewrites it behind the import's back.
void ChangeBeforeThe2ndPass(CsvImportRequest& q, std::function<void()> change) {
  q.open = [passes = 0, change = std::move(change)](const std::filesystem::path& path) mutable {
    if (++passes == 2) change();
    Result<std::unique_ptr<CsvSource>> r;
    auto file = std::make_unique<CsvFileSource>(path);
    r.status = file->Open();
    if (r.status) r.outcome = std::move(file);
    return r;
  };
}

// Rewrites the file in place (same inode) and gives it back the modification
// time it had, so only its bytes tell the change.
void RewriteInPlaceKeepingTime(const std::string& path, const std::string& bytes) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

TEST(CsvImportInPieces, AFileRewrittenBetweenThePassesWithTheSameCountIsRefused) {
  const CsvMatch m[] = {{1, CsvTarget::Title}};
  const std::string original = Lines(5);
  std::string same_size = original;
  same_size[1] = '9';  // "t9,x": another title, the same size, the same records
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
  } cases[] = {
      {"another text of the same size, in place, its time kept",
       [&](const std::string& path) { RewriteInPlaceKeepingTime(path, same_size); }},
      {"another text of another size, renamed over it",
       [&](const std::string& path) {
         WriteBytes(path + ".new", "long title 1,x\r\n" + original.substr(6));
         std::filesystem::rename(path + ".new", path);
       }},
      {"the same bytes in another file, renamed over it",
       [&](const std::string& path) {
         WriteBytes(path + ".new", original);
         std::filesystem::rename(path + ".new", path);
       }},
      {"a line of three fields where the first pass saw two, in place",
       [&](const std::string& path) {
         RewriteInPlaceKeepingTime(path, "t1,x\r\nt2,x,y\r\nt3\r\n" + original.substr(18));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool accept_ragged : {false, true}) {
      Fixture f(3);
      CsvImportRequest q = f.Request(original, m);
      q.accept_ragged = accept_ragged;
      ChangeBeforeThe2ndPass(q, [&] { c.change(f.csv); });
      Result<CsvImportCount> r = ImportCsvRecords(q);
      EXPECT_EQ(r.status.message(), kCsvChangedText);
      f.ExpectUnchanged();
    }
  }
}

TEST(CsvImportInPieces, UnmarkedUtf16IsReadByTheMenuCommandAndImported) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    Fixture f(1);
    std::string bytes = Utf16Le(u"Title,Artist\r\nBlue Moon,X\r\n");
    // Swapping the two bytes of each unit turns the little-endian text into big-endian.
    if (big_endian)
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    WriteBytes(f.csv, bytes);
    testing::ScriptedPrompts prompts{[](const std::string& message) { ADD_FAILURE() << message; }};
    CsvFile file;
    ASSERT_EQ(OpenCsvForImport(f.csv, f.library, prompts, file), CsvOpenOutcome::Ready);
    EXPECT_EQ(file.detected(), big_endian ? CsvEncoding::Utf16Be : CsvEncoding::Utf16Le);
    EXPECT_FALSE(file.encoding_fixed());  // the window may read it otherwise
    // FirstField counts from 0, so 1 is the second column. The matches below count from 1, where 1
    // is the title.
    EXPECT_EQ(file.FirstField(1), "Artist");
    const CsvMatch m[] = {{1, CsvTarget::Title}};
    // The encoding found when the file was opened is handed on to the import. The first flag
    // leaves out the line of names, so only "Blue Moon" is stored.
    CsvImportRequest q{f.library, f.csv, m, file.detected(), true, false, f.progress};
    ASSERT_TRUE(ImportCsvRecords(q).status);
    EXPECT_EQ(f.Titles(), std::vector<std::string>{"Blue Moon"});
  }
}

}  // namespace
}  // namespace vantrel
