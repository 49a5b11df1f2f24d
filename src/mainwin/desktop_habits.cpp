// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/desktop_habits.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <system_error>

#include "storage/output_file.h"
#include "storage/safe_file.h"
#include "storage/side_file_lines.h"

namespace vantrel {
namespace {

// Turns the remembered window place, recent libraries and day count into a small text file and
// back, and keeps those values usable. Saving writes "key value" lines below a fixed first line;
// loading reads a bounded amount and leaves defaults where a value is absent or does not parse.
// Further helpers maintain the recent list and fit a saved rectangle onto the present screens. No
// state is shared between the functions: the caller holds the DesktopHabits, and normalises paths
// before remembering them because entries are compared as plain text.
constexpr std::string_view kFirstLine = "Vantrel desktop 1";
// Far more than the file ever holds; a larger file is not ours.
constexpr std::size_t kMostBytes = 64 * 1024;
// A window smaller or farther out than this was not written by a window.
constexpr int kSmallestSide = 50;
// Keeps sums small as well: x + width is at most 2,000,000, far inside an int.
constexpr int kFarthest = 1'000'000;
// How much of a window must lie on a screen to be found and dragged back.
constexpr int kGripWidth = 100;
constexpr int kGripHeight = 50;

// The whole text must be the number: "12a" fails because parsing stops before the end, and a value
// too large for int fails through ec.
bool ParseInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// Takes four numbers with one space between them. "10 20 800" fails at the third for want of a
// space, and a double space fails as an empty part.
std::optional<ScreenRect> ParseRect(std::string_view value) {
  int n[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t space = value.find(' ');
    std::string_view part = value.substr(0, space);
    if (part.empty() || !ParseInt(part, n[i])) return std::nullopt;
    if (i < 3 && space == std::string_view::npos) return std::nullopt;
    value = space == std::string_view::npos ? std::string_view() : value.substr(space + 1);
  }
  // A fifth value, as in "10 20 800 600 7", is left over here and refuses the line. One trailing
  // space leaves nothing and passes.
  if (!value.empty()) return std::nullopt;
  ScreenRect r{n[0], n[1], n[2], n[3]};
  const bool sane = r.width >= kSmallestSide && r.height >= kSmallestSide && r.width <= kFarthest &&
                    r.height <= kFarthest && std::abs(r.x) <= kFarthest && std::abs(r.y) <= kFarthest;
  if (!sane) return std::nullopt;
  return r;
}

// Each path takes one line of the file, so a line break in it would split the entry.
bool Storable(const std::string& path) {
  return !path.empty() && path.front() == '/' && path.find_first_of("\r\n") == std::string::npos;
}

// The length shared by two spans: 900 to 1300 against 0 to 1000 gives 100. Spans that only touch
// give 0. The ends are added as long so that the sum is not made in int.
int Overlap(int a, int a_len, int b, int b_len) {
  const long lo = std::max<long>(a, b);
  const long hi = std::min<long>(long{a} + a_len, long{b} + b_len);
  return hi > lo ? static_cast<int>(hi - lo) : 0;
}

}  // namespace

std::string FormatDesktopHabits(const DesktopHabits& habits) {
  std::string out(kFirstLine);
  out += '\n';
  if (habits.window) {
    const ScreenRect& r = *habits.window;
    out += "window " + std::to_string(r.x) + ' ' + std::to_string(r.y) + ' ' + std::to_string(r.width) + ' ' +
           std::to_string(r.height) + '\n';
  }
  out += habits.maximized ? "maximized 1\n" : "maximized 0\n";
  for (const std::string& path : habits.recent)
    if (Storable(path)) out += "recent " + path + '\n';
  // The default is left unwritten, and a file without this line reads back as kDefaultOnLoanDays.
  if (habits.on_loan_days != kDefaultOnLoanDays) out += "on-loan-days " + std::to_string(habits.on_loan_days) + '\n';
  return out;
}

DesktopHabits ParseDesktopHabits(std::string_view text) {
  DesktopHabits habits;
  const bool ours = ForEachLineAfter(text, kFirstLine, [&](std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return;
    const std::string_view key = line.substr(0, space);
    // Everything after the first space is the value, so paths that contain spaces survive.
    const std::string_view value = line.substr(space + 1);
    if (key == "window") {
      // The last window line decides: a malformed one clears an earlier good one.
      habits.window = ParseRect(value);
    } else if (key == "maximized") {
      habits.maximized = value == "1";
    } else if (key == "on-loan-days") {
      if (const std::optional<int> days = ParseOnLoanDays(value)) habits.on_loan_days = *days;
    } else if (key == "recent" && habits.recent.size() < kRecentLibraryLimit) {
      const std::string path(value);
      // The first of two equal paths stays, which keeps the most recent position.
      if (Storable(path) && std::find(habits.recent.begin(), habits.recent.end(), path) == habits.recent.end())
        habits.recent.push_back(path);
    }
  });
  return ours ? habits : DesktopHabits{};
}

Result<DesktopHabits> LoadDesktopHabits(const std::filesystem::path& folder) {
  std::string text;
  // One byte beyond the limit is asked for, so that a file of exactly 65,536 bytes is accepted and
  // a longer one is recognised.
  Result<ReadOutcome> read = ReadFileStart(folder / kDesktopHabitsFile, kMostBytes + 1, text);
  if (read.outcome != ReadOutcome::Ok || text.size() > kMostBytes) return {DesktopHabits{}, read.status};
  return {ParseDesktopHabits(text), Status::Ok()};
}

Status SaveDesktopHabits(const std::filesystem::path& folder, const DesktopHabits& habits, FileOps& ops) {
  OutputFile out(folder / kDesktopHabitsFile, ops);
  Status s = out.Open();
  // Each step runs only if the one before succeeded, so a failed write is never committed and its
  // status is returned.
  if (s) s = out.Write(FormatDesktopHabits(habits));
  if (s) s = out.Commit();
  return s;
}

std::string NormaliseLibraryPath(const std::string& path, const std::filesystem::path& base) {
  if (path.empty()) return path;
  std::filesystem::path p(path);
  if (p.is_relative()) p = base / p;
  std::error_code ec;
  // weakly_canonical also accepts a path whose last parts do not exist. If it fails, the path is
  // tidied as text only and links stay unresolved.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
  if (ec) canonical = p.lexically_normal();
  return canonical.string();
}

// With a to f remembered, opening d gives d a b c e f, and opening g gives g a b c d e. The path
// must not refer to an element of the list itself, because erasing moves the elements.
void RememberLibrary(std::vector<std::string>& recent, const std::string& path) {
  if (!Storable(path)) return;
  ForgetLibrary(recent, path);
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentLibraryLimit) recent.resize(kRecentLibraryLimit);
}

void ForgetLibrary(std::vector<std::string>& recent, const std::string& path) {
  recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
}

// A size that cannot be read counts as gone too, whatever the reason.
bool LibraryFileGone(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec || size < 2;
}

std::optional<ScreenRect> PlaceOnScreens(const ScreenRect& saved, const std::vector<ScreenRect>& screens) {
  const ScreenRect* best = nullptr;
  long best_area = 0;
  for (const ScreenRect& s : screens) {
    const int w = Overlap(saved.x, saved.width, s.x, s.width);
    const int h = Overlap(saved.y, saved.height, s.y, s.height);
    // A window smaller than the grip must overlap fully in that direction: one 60 wide needs all
    // 60 pixels on the screen.
    if (w < std::min(saved.width, kGripWidth) || h < std::min(saved.height, kGripHeight)) continue;
    // With equal areas the earlier screen wins.
    if (long{w} * h > best_area) {
      best_area = long{w} * h;
      best = &s;
    }
  }
  if (!best) return std::nullopt;
  ScreenRect r = saved;
  // Shrinking comes before clamping, because std::clamp needs a lower bound no greater than the
  // upper. A window at x 1800, 800 wide, on a screen from 0 to 1920 overlaps by 120 and moves to x
  // 1120.
  r.width = std::min(r.width, best->width);
  r.height = std::min(r.height, best->height);
  r.x = std::clamp(r.x, best->x, best->x + best->width - r.width);
  r.y = std::clamp(r.y, best->y, best->y + best->height - r.height);
  return r;
}

}  // namespace vantrel
