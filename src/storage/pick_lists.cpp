// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/pick_lists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/ansi_text.h"
#include "storage/plain_file.h"
#include "storage/safe_file.h"

namespace vantrel {

// Supplies two built-in lists and reads, sorts and writes list files that hold one entry per line.
// Writing goes through WriteListFile and reading through ReadListFile, so both directions agree on
// the line format. EnsureListFiles has to run before the Load functions: it fills a missing or
// empty file, whereas loading reports a missing file as an error and returns an empty one without
// entries. Sorting happens only in SaveList, so the defaults reach the disk in the order given
// here. Each built-in list is a local static, built on the first call and handed out by reference.
const std::vector<std::string>& DefaultMediaTypes() {
  // Several to a line, so the built-in list stays easy to read.
  // clang-format off
  static const std::vector<std::string> kList = {
      "Audio CD", "Audio CD, 3.5", "Audio CD, Mini", "Audio Tape", "Audio Tape, 4-Track",
      "Audio Tape, 8-Track", "Audio Tape, 16-Track", "Audio Tape, 32-Track",
      "Audio Tape, Cassette", "Audio Tape, Digital", "Audio Tape, Mini", "Audio Tape, R/R",
      "Audio Tape, Single", "Book", "Book, Hardcover", "Book, Paperback", "Card", "Card, Business",
      "Card, I.D.", "Card, Trading", "CD-ROM", "CD, 3DO", "CD, CDI", "CD, Photo", "CD, Rewritable",
      "CD, WORM", "CD, SEGA", "Collectors Coin", "Collectors Item", "Collectors Stamp",
      "Comic Book", "Diskette", "Diskette, 3.5", "Diskette, 5.25", "Diskette, Floptical",
      "File/Folder", "Film, 35mm", "Film, 110", "Film, 120", "Film, 126", "Film, 220",
      "Film, Disk", "Film Reel, 8mm", "Film Reel, 16mm", "Film Reel, HighSpeed", "Film Reel, IMAX",
      "Game Cartridge", "Game, Atari 2600", "Game, Atari 5200", "Game, Atari Jaguar",
      "Game, Bally", "Game, Board", "Game, ColecoVision", "Game, Commodore 64",
      "Game, Commodore V20", "Game, Game Boy", "Game, Game Gear", "Game, Hand Held",
      "Game, Nintendo", "Game, Nintendo,Super", "Game, PCjr.", "Game, SEGA Genesis",
      "Game, SEGA Saturn", "Game, Texas Inst.", "Magazine/Periodical", "Microfilm", "Newspaper",
      "Painting", "Pamphlet", "Paper", "Paper, Contract", "Paper, Document", "Paper, Flyer",
      "Paper, Form", "Paper, Letter", "Paper, Report", "Paper, Resume", "Photograph",
      "Photo Album", "Piano Roll", "Poster", "Record", "Record, 33", "Record, 45", "Record, 78",
      "Score", "Score, Musical", "Score, Entire", "Score, Individ. Part", "Script", "Script, Play",
      "Script, Screenplay", "Scroll", "Sign", "Slide", "Slide, 35mm", "Tape, Backup",
      "Tape, Reel(Computer)", "Transparency", "Video Disc", "Video Tape", "Video Tape, Beta",
      "Video Tape, 8mm", "Video Tape, VHS", "Video Tape, VHS-C",
  };
  // clang-format on
  return kList;
}

// The order below is what WriteDefaultCategoryList puts in the file, as nothing sorts it on the
// way: "Inventory, Home" stays ahead of "Inventory, Business". The list lives until the program
// ends, so the reference stays valid.
const std::vector<std::string>& DefaultCategories() {
  // Several to a line, so the built-in list stays easy to read.
  // clang-format off
  static const std::vector<std::string> kList = {
      "BOOK - Fiction", "BOOK - Non Fiction", "BOOK - Owner's Manual", "BOOK - Reference Manual",
      "BOOK - Textbook", "FILE - Archive", "FILE - In Progress", "FILE - NEW",
      "FILE - Under Contract", "FILE - Settled", "GAME - Action", "GAME - Adventure",
      "GAME - Bloody", "GAME - Combat", "GAME - Puzzle", "GAME - Shooting", "GAME - Simulation",
      "GAME - Sports", "GAME - Strategic", "GAME - Virtual Reality", "GENERAL - Action",
      "GENERAL - Action/Adventure", "GENERAL - Adult (XXX)", "GENERAL - Adventure",
      "GENERAL - Children's", "GENERAL - Classic", "GENERAL - Comedy", "GENERAL - Comedy/Stand Up",
      "GENERAL - Comedy/Sitcom", "GENERAL - Comedy/Twisted", "GENERAL - Concert",
      "GENERAL - Documentary", "GENERAL - Drama", "GENERAL - Drama/Courtroom",
      "GENERAL - Drama/Love story", "GENERAL - Drama/Family", "GENERAL - Drama/Mystery",
      "GENERAL - Educational", "GENERAL - Foreign", "GENERAL - Historic", "GENERAL - Home Video",
      "GENERAL - Horror", "GENERAL - Martial Arts", "GENERAL - Memorabilia", "GENERAL - Musical",
      "GENERAL - News", "GENERAL - Sci Fi", "GENERAL - Sports", "Inventory, Home",
      "Inventory, Business", "Importance - Low", "Importance - Medium", "Importance - High",
      "MUSIC - Alternative", "MUSIC - Blues", "MUSIC - Broadway", "MUSIC - Christmas",
      "MUSIC - Classical", "MUSIC - Country", "MUSIC - Cultural", "MUSIC - Disco",
      "MUSIC - Elevator", "MUSIC - Environmental", "MUSIC - Folk", "MUSIC - Gospel",
      "MUSIC - Heavy Metal", "MUSIC - Instrumental", "MUSIC - Jazz", "MUSIC - New Age",
      "MUSIC - Oldies", "MUSIC - Pop", "MUSIC - Punk", "MUSIC - Rag Time", "MUSIC - Rap",
      "MUSIC - Reggae", "MUSIC - Rock", "MUSIC - Rock, Hard", "MUSIC - Rock, Soft", "MUSIC - Soft",
      "MUSIC - Soul", "MUSIC - Soundtrack", "MUSIC - Top 40", "NEW RELEASE", "NEW to Library",
      "Software - Program", "Software - Data", "Software - Backup", "Software - Shareware",
      "Software - Source Code", "TOP SECURITY",
  };
  // clang-format on
  return kList;
}

// The last entry gets its CR LF too: "A" and "B" become the six bytes A CR LF B CR LF. No entries
// give an empty text, and EnsureListFile refills such an empty file with the built-in list. An
// entry must not hold a CR or LF itself, since ReadListFile would split it there.
std::string ListFileText(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& e : entries) {
    text += e;
    text += "\r\n";
  }
  return text;
}

Status WriteListFile(const std::filesystem::path& file, const std::vector<std::string>& entries, FileOps& ops) {
  return ReplaceFileContents(file, ListFileText(entries), ops);
}

// Works through the file byte by byte in blocks of 8192. The partial line and both flags live
// outside the block loop, so a line, or a CR LF pair, that straddles two blocks is still read as
// one.
ListLoad ReadListFile(const std::filesystem::path& file) {
  ListLoad load;
  // Entries gathered before the fault are dropped, so a failed read never passes for a short but
  // complete list.
  auto fail = [&](const char* why) {
    load.entries.clear();
    load.status = Status::Error("Cannot read the list file " + file.string() + ": " + why);
    return load;
  };
  std::string why;
  int fd = OpenPlainFile(file.string(), O_RDONLY, why);
  if (fd < 0) return fail(why.c_str());
  std::string line;
  bool in_line = false;   // bytes (or a line end) seen since the last line was taken
  bool after_cr = false;  // the last byte was a CR, so an LF now belongs to it
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal broke in before any byte arrived; the same read is simply tried again.
      if (errno == EINTR) continue;
      // Kept before close(), which may set errno itself and so change the reason reported.
      int err = errno;
      ::close(fd);
      return fail(std::strerror(err));
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      // The CR has already ended the line, so its LF is swallowed: A CR LF B gives "A" and "B"
      // with no empty entry between. Two LFs in a row, or two CRs, still give an empty entry.
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      if (c == '\r' || c == '\n') {
        load.entries.push_back(std::move(line));
        // A moved-from string has unspecified contents; clear() makes it surely empty before the
        // next line is gathered.
        line.clear();
        in_line = false;
        continue;
      }
      in_line = true;
      // Bytes past the limit are dropped up to the line end and do not start another entry: a line
      // of 70000 bytes becomes one entry of 65536.
      if (line.size() < kListLineLimit) line += c;
    }
  }
  ::close(fd);
  // A file ending in "B" without a line end still yields "B". After a final line end in_line is
  // false, so no extra empty entry is added.
  if (in_line) load.entries.push_back(std::move(line));
  return load;
}

void SortListEntries(std::vector<std::string>& entries) {
  // The comparison is false for equal entries, as std::stable_sort requires. "book" and "Book"
  // therefore stay in the order they came, and saving a sorted list again does not shuffle them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::string& a, const std::string& b) { return AnsiCompareNoCase(a, b) < 0; });
}

// The entries are taken by value, so the sort works on a copy and the caller's list keeps its
// order.
Status SaveList(const std::filesystem::path& file, std::vector<std::string> entries, FileOps& ops) {
  SortListEntries(entries);
  return WriteListFile(file, entries, ops);
}

// EnsureListFile calls this through a function pointer, so the parameters must match that
// pointer's type; the default for ops does not carry over and is passed explicitly there.
Status WriteDefaultMediaTypeList(const std::filesystem::path& dir, FileOps& ops) {
  return WriteListFile(dir / kMediaListFileName, DefaultMediaTypes(), ops);
}

Status WriteDefaultCategoryList(const std::filesystem::path& dir, FileOps& ops) {
  return WriteListFile(dir / kCategoryListFileName, DefaultCategories(), ops);
}

namespace {

// A good read is returned as it is, even with no entries. A regular file that cannot be read, or a
// missing one, gives an error and no entries. Anything else at that name gives an error together
// with the built-in entries, so a caller must not throw the entries away just because the status
// is a failure.
ListLoad LoadListOrBuiltIn(const std::filesystem::path& file, const std::vector<std::string>& built_in) {
  ListLoad load = ReadListFile(file);
  struct stat st {};
  // A pipe, a device or a folder at the name is as good as no file, which
  // start-up would have given the built-in list.
  if (!load.status && ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    load.entries = built_in;
    load.status = Status::Error(load.status.message() + ".  The built-in list is used instead.");
  }
  return load;
}

}  // namespace

ListLoad LoadMediaTypeList(const std::filesystem::path& dir) {
  return LoadListOrBuiltIn(dir / kMediaListFileName, DefaultMediaTypes());
}

ListLoad LoadCategoryList(const std::filesystem::path& dir) {
  return LoadListOrBuiltIn(dir / kCategoryListFileName, DefaultCategories());
}

namespace {

Status EnsureListFile(const std::filesystem::path& file,
                      Status (*write_default)(const std::filesystem::path&, FileOps&), const std::filesystem::path& dir,
                      FileOps& ops) {
  struct stat st {};
  // stat() follows links, so a link to a list file is judged by its target, and a link that leads
  // nowhere counts as missing.
  if (::stat(file.c_str(), &st) != 0) {
    // Only ENOENT shows that there is no file. After another error, such as a folder that may not
    // be searched, a list may well exist, and writing the default could replace it.
    if (errno != ENOENT)
      return Status::Error("Cannot read the list file " + file.string() + ": " + std::strerror(errno));
    return write_default(dir, ops);
  }
  // Neither read nor replaced: a pipe, a device or a folder stands there.
  if (std::string why = NotAPlainFile(st.st_mode); !why.empty())
    return Status::Error("Cannot read the list file " + file.string() + ": " + why);
  // Only the size counts here: a file holding a lone CR LF is kept, although it loads as one empty
  // entry.
  if (st.st_size == 0) return write_default(dir, ops);
  return Status::Ok();
}

}  // namespace

Status EnsureListFiles(const std::filesystem::path& dir, FileOps& ops) {
  // A fault in one list file must not leave the other list missing.
  Status media = EnsureListFile(dir / kMediaListFileName, WriteDefaultMediaTypeList, dir, ops);
  Status category = EnsureListFile(dir / kCategoryListFileName, WriteDefaultCategoryList, dir, ops);
  // By now both files have been dealt with. If both failed, only the media status is returned; the
  // category status is passed on when media succeeded.
  return media ? category : media;
}

}  // namespace vantrel
