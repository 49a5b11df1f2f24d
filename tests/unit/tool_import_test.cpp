// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool's imports (older programs' files and CSV), run as a
// separate process on libraries built byte by byte in the test.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "storage/library_file.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

#include "tool_libraries.h"

namespace vantrel {
namespace {

using testing::ExpectOneLineRefusal;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;
using testing::WriteBytes;

// Expected for two cases below: a file without a comma, and the same file when --header takes its
// one line away as the field names.
constexpr const char* kCsvNotTrue = "File is NOT a true ASCII comma delimited file.";

using testing::SortLibraryBytes;
using testing::StoredTitles;

// Source files of the older programs, record by record: `size` blanks with the
// title in bytes 1-50.
std::string OldProgramFile(size_t size, const std::vector<std::string>& titles) {
  // A title must not be longer than `size`: the subtraction is unsigned and would wrap to a huge
  // count of blanks. With size 450, "Help!" gets 445 blanks. No separator follows a record, so the
  // reader can find the next one by length alone.
  std::string out;
  for (const std::string& t : titles) out += t + std::string(size - t.size(), ' ');
  return out;
}

// Both imports run on the same library one after the other, so it goes from three records to two
// and then from two to three. A replacement is thus tried with fewer records than before and with
// more.
TEST(Tool, ImportMusicOrVideoReplacesTheRecordsAndSaysHowMany) {
  TempDir dir;
  const std::string lib = dir.file("LIB.ZOR");
  // Any name that ends in one of the old program's names: a renamed copy is taken too.
  const std::string music = dir.file("oldmymusic.dat"), video = dir.file("VCRBASE.DAT");
  WriteBytes(music, OldProgramFile(450, {"Help!", "Revolver"}));
  // Two whole records make 680 bytes and "Psycho" adds 6, so the file is 686 bytes and its third
  // record lacks 334 of its 340. Those are the figures the report must give.
  WriteBytes(video, OldProgramFile(340, {"Casablanca", "Vertigo"}) + "Psycho");
  WriteBytes(lib, SortLibraryBytes(false));

  ToolRun run = RunTool(dir, {"import", "music", music, lib});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, lib + ": 2 records imported from " + music + "\n");
  std::string after = ReadBytes(lib);
  // StoredTitles steps through the file by slot and ignores the stored count, so an old third
  // record left at the end would show up here as an extra title.
  EXPECT_EQ(StoredTitles(after), (std::vector<std::string>{"Help!", "Revolver"}));
  // The count sits in the first four bytes of record 1, low byte first.
  EXPECT_EQ(after.substr(0, 4), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(after.substr(1311, 2), std::string(2, '\0'));  // no lock left behind

  run = RunTool(dir, {"import", "video", video, lib});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, lib + ": 3 records imported from " + video +
                         "\nThe file is 686 bytes long, which is not a whole number of 340-byte records: the last "
                         "record (# 3) lacked 334 bytes, which were read as blanks.\n");
  after = ReadBytes(lib);
  EXPECT_EQ(StoredTitles(after), (std::vector<std::string>{"Casablanca", "Vertigo", "Psycho"}));
  // Slots are 1500 bytes apart, so this looks at offset 1161 of the second record. The source held
  // nothing but titles and blanks, which means the import itself supplies this text.
  EXPECT_EQ(after.substr(1500 + 1161, 10), "Video Tape");
}

TEST(Tool, ImportRefusesWhatItCannotDoAndChangesNothing) {
  TempDir dir;
  const std::string locked = dir.file("LOCKED.ZOR"), lib = dir.file("LIB.ZOR");
  const std::string missing = dir.file("MISSING.ZOR");
  WriteBytes(locked, SortLibraryBytes(true));
  WriteBytes(lib, SortLibraryBytes(false));
  const std::string music = dir.file("SONGBASE.DAT"), other = dir.file("MUSIC.DAT");
  WriteBytes(music, OldProgramFile(450, {"Help!"}));
  // The same bytes as the accepted file under another name, so nothing but the name can cause the
  // refusal.
  WriteBytes(other, OldProgramFile(450, {"Help!"}));
  const std::string no_source = dir.file("MYVIDEOS.DAT");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // 1 when the command is understood but the files or their state rule it out, 2 when the
    // command line itself is wrong or incomplete.
    int exit_code;
    std::string message_part;
  } cases[] = {
      {"a station is editing", {"import", "music", music, locked}, 1, "its edit lock is set"},
      {"a name the music file never had",
       {"import", "music", other, lib},
       1,
       "Chosen file is not one of the possible choices.  The music file's name ends in SONGBASE.DAT or "
       "MYMUSIC.DAT"},
      {"a music file for the video import", {"import", "video", music, lib}, 1, "not one of the possible choices"},
      {"no such source", {"import", "video", no_source, lib}, 1, "Chosen file does not exist."},
      {"no such library", {"import", "music", music, missing}, 1, "no such library file"},
      {"a kind it does not know", {"import", "songs", music, lib}, 2, "music or video"},
      {"no kind", {"import"}, 2, "music or video"},
      {"no library", {"import", "music", music}, 2, "the music file and the library file"},
  };
  // The cases share one folder and its files are not written afresh between them, so the
  // comparisons after the loop cover every case at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    ExpectOneLineRefusal(run, c.message_part);
  }
  // The locked library is compared with its flag still set: a refused import must not clear a lock
  // it found.
  EXPECT_EQ(ReadBytes(locked), SortLibraryBytes(true));
  EXPECT_EQ(ReadBytes(lib), SortLibraryBytes(false));
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(no_source));
}

TEST(Tool, ImportCsvRoutesTheMatchedFieldsAndSaysHowMany) {
  TempDir dir;
  const std::string lib = dir.file("LIB.ZOR"), csv = dir.file("list.csv");
  WriteBytes(lib, SortLibraryBytes(false));
  // The first data row holds a comma and a line break inside quotes, and an empty line stands
  // before the last row. Neither the break nor the empty line may add a record, so the count stays
  // at 2.
  WriteBytes(csv, "\xEF\xBB\xBFName,Who,Rating,Note\n"
                  "Caf\xC3\xA9 Blue,\"Smith, John\",99999,\"two\nlines\"\n"
                  "\n"
                  "Revolver,Beatles,8,\n");
  // The match list also tries a field name in lower case and a blank after a comma.
  ToolRun run = RunTool(
      dir, {"import", "csv", csv, lib, "--match", "1=title, 2=ARTIST(S),3=PERSONAL RATING,4=NOTES", "--header"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, lib +
                         ": 2 records were imported.  1 rating or quantity lay outside -32768 to 32767 and was "
                         "limited to that range.  (from " +
                         csv + ")\n");
  const std::string after = ReadBytes(lib);
  // The two UTF-8 bytes C3 A9 are stored as the single byte E9, so an accented letter takes one
  // place in the field.
  EXPECT_EQ(StoredTitles(after), (std::vector<std::string>{"Caf\xE9 Blue", "Revolver"}));
  EXPECT_EQ(after.substr(54, 11), "Smith, John");
  EXPECT_EQ(after.substr(159, 2), "\xFF\x7F");  // 32767
  // The bare line feed inside the quotes is stored as CR LF. That makes 10 bytes of text, and the
  // five blanks after it show that the rest of the field is padded.
  EXPECT_EQ(after.substr(161, 15), "two\r\nlines     ");
  EXPECT_EQ(after.substr(0, 4), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(after.substr(1311, 2), std::string(2, '\0'));

  // Read as Windows-1252 when told, and every line kept without --header.
  run = RunTool(dir, {"import", "csv", dir.file("list.csv"), lib, "--match", "1=TITLE"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(StoredTitles(ReadBytes(lib)), (std::vector<std::string>{"Name", "Caf\xE9 Blue", "Revolver"}));
  WriteBytes(dir.file("plain.csv"), "Caf\xC3\xA9,x\r\n");
  run = RunTool(dir, {"import", "csv", dir.file("plain.csv"), lib, "--match", "1=TITLE", "--encoding", "windows-1252"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Read as windows-1252, C3 and A9 are two separate characters, so both bytes are stored as they
  // came.
  EXPECT_EQ(StoredTitles(ReadBytes(lib)), (std::vector<std::string>{"Caf\xC3\xA9"}));

  // UTF-16 without a byte-order mark: found, or read in the order named.
  const std::string le("C\0a\0f\0\xE9\0,\0x\0\r\0\n\0", 16);
  std::string be = le;
  // Swapping the bytes of each pair turns the little-endian text into big-endian, so both files
  // hold the same eight characters.
  for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
  WriteBytes(dir.file("le.csv"), le);
  WriteBytes(dir.file("be.csv"), be);
  // std::pair deduces const char* for both members whatever the length of the literals, which
  // gives the braced list the single element type it needs. The little-endian file is passed
  // without --encoding and has to be recognised.
  for (const auto& [file, encoding] : {std::pair{"le.csv", ""}, std::pair{"be.csv", "utf-16be"}}) {
    SCOPED_TRACE(file);
    std::vector<std::string> args = {"import", "csv", dir.file(file), lib, "--match", "1=TITLE"};
    if (*encoding) args.insert(args.end(), {"--encoding", encoding});
    run = RunTool(dir, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(StoredTitles(ReadBytes(lib)), (std::vector<std::string>{"Caf\xE9"}));
  }
}

TEST(Tool, ImportCsvRefusesWhatItCannotDoAndChangesNothing) {
  TempDir dir;
  const std::string locked = dir.file("LOCKED.ZOR"), lib = dir.file("LIB.ZOR");
  WriteBytes(locked, SortLibraryBytes(true));
  WriteBytes(lib, SortLibraryBytes(false));
  const std::string csv = dir.file("good.CSV"), ragged = dir.file("ragged.csv"), plain = dir.file("plain.txt");
  WriteBytes(csv, "a,b\r\nc,d\r\n");
  std::string lines;
  // The short line comes after 499 good ones, so the unchanged library also shows that no earlier
  // line was stored before the refusal.
  for (int i = 1; i <= 600; ++i) lines += i == 500 ? "x\r\n" : "a,b,c\r\n";
  WriteBytes(ragged, lines);
  WriteBytes(plain, "no commas\r\n");
  WriteBytes(dir.file("data.dat"), "a,b\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string message_part;
  } cases[] = {
      {"a station is editing", {"import", "csv", csv, locked, "--match", "1=TITLE"}, 1, "its edit lock is set"},
      {"a ragged line 500",
       {"import", "csv", ragged, lib, "--match", "1=TITLE"},
       1,
       "line 500 holds 1 field where line 1 holds 3"},
      {"not comma-delimited", {"import", "csv", plain, lib, "--match", "1=TITLE"}, 1, kCsvNotTrue},
      {"another extension", {"import", "csv", dir.file("data.dat"), lib, "--match", "1=TITLE"}, 1, "(.TXT or .CSV)"},
      {"no such file",
       {"import", "csv", dir.file("none.csv"), lib, "--match", "1=TITLE"},
       1,
       "Chosen file does not exist."},
      {"a field past the line",
       {"import", "csv", csv, lib, "--match", "3=TITLE"},
       1,
       "Data field 3 is not in the file"},
      {"an unknown field", {"import", "csv", csv, lib, "--match", "1=COLOUR"}, 1, "\"COLOUR\" is not a field"},
      {"no matches", {"import", "csv", csv, lib, "--match", ""}, 1, "Need Matches"},
      {"a header and nothing else", {"import", "csv", plain, lib, "--match", "1=TITLE", "--header"}, 1, kCsvNotTrue},
      {"no --match", {"import", "csv", csv, lib}, 2, "--match"},
      {"an unknown encoding",
       {"import", "csv", csv, lib, "--match", "1=TITLE", "--encoding", "latin9"},
       2,
       "utf-8, utf-16le, utf-16be or windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = RunTool(dir, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    ExpectOneLineRefusal(run, c.message_part);
  }
  EXPECT_EQ(ReadBytes(locked), SortLibraryBytes(true));
  EXPECT_EQ(ReadBytes(lib), SortLibraryBytes(false));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // A directory is listed in no set order, so the names are sorted first; upper case sorts before
  // lower case. Apart from tool.err and tool.out the list is just what the test wrote, so a
  // temporary or half-made file left by a refused import would fail it.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LIB.ZOR", "LOCKED.ZOR", "data.dat", "good.CSV", "plain.txt", "ragged.csv",
                                             "tool.err", "tool.out"}));

  // With --ragged the short line comes in with its missing fields empty.
  ToolRun run = RunTool(dir, {"import", "csv", ragged, lib, "--match", "1=TITLE,2=ARTIST(S)", "--ragged"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(StoredTitles(ReadBytes(lib)).size(), 600u);
}

}  // namespace
}  // namespace vantrel
