// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/label_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/byte_order.h"
#include "storage/safe_file.h"

namespace vantrel {
namespace {

// Record order of the file.
template <typename Settings, typename F>
void ForEachField(Settings& s, F&& f) {
  f(s.sheet_type, 0, 1);
  f(s.columns, 0, 2);
  f(s.rows_index, 0, kMaxLabelRows - 1);
  f(s.from_left, 0, kMaxLabelSpacing);
  f(s.from_top, 0, kMaxLabelSpacing);
  f(s.between_rows, 0, kMaxLabelSpacing);
  f(s.between_columns, 0, kMaxLabelSpacing);
  f(s.max_chars, 1, kMaxLabelChars);
  for (auto& line : s.lines) f(line, 0, kLabelLineContents - 1);
  f(s.font, 0, kMaxLabelFont);
}

}  // namespace

LabelSettings Sanitized(const LabelSettings& settings) {
  LabelSettings out = settings;
  const LabelSettings initial;
  // Walk both in step: the n-th field of `out` against the n-th initial value.
  std::array<int16_t, 12> defaults{};
  size_t n = 0;
  ForEachField(initial, [&](const int16_t& v, int, int) { defaults[n++] = v; });
  n = 0;
  ForEachField(out, [&](int16_t& v, int low, int high) {
    if (v < low || v > high) v = defaults[n];
    ++n;
  });
  return out;
}

std::string EncodeLabelSettings(const LabelSettings& settings) {
  std::string bytes(kLabelSettingsSize, '\0');
  size_t at = 0;
  ForEachField(settings, [&](const int16_t& v, int, int) {
    PutLe16(reinterpret_cast<uint8_t*>(bytes.data() + at), v);
    at += 2;
  });
  return bytes;
}

LabelSettings DecodeLabelSettings(std::string_view bytes) {
  LabelSettings s;
  if (bytes.size() < kLabelSettingsSize) return s;
  size_t at = 0;
  ForEachField(s, [&](int16_t& v, int, int) {
    v = GetLe16(reinterpret_cast<const uint8_t*>(bytes.data() + at));
    at += 2;
  });
  s = Sanitized(s);
  if (s.font < 1) s.font = LabelSettings{}.font;
  return s;
}

LabelSettings OpenLabelSettings(const std::filesystem::path& path) {
  // O_NONBLOCK: a pipe at this name must not hang the dialog.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat read_file {};
  std::string bytes(kLabelSettingsSize, '\0');
  size_t got = 0;
  bool whole = ::fstat(fd, &read_file) == 0 && S_ISREG(read_file.st_mode);
  while (whole && got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) whole = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (whole && got < kLabelSettingsTooShort) {
    // Only the file just read: a station that saved its settings meanwhile has
    // put a new file at the name, and a link is left alone.
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == read_file.st_dev && now.st_ino == read_file.st_ino &&
        static_cast<uintmax_t>(now.st_size) < kLabelSettingsTooShort)
      ::unlink(path.c_str());
  }
  return DecodeLabelSettings(bytes);
}

Status SaveLabelSettings(const std::filesystem::path& path, const LabelSettings& settings, FileOps& ops) {
  Status s = ReplaceFileContents(path, EncodeLabelSettings(settings), ops);
  if (!s) return Status::Error("The label settings could not be saved in " + path.string() + ": " + s.message());
  return s;
}

}  // namespace vantrel
