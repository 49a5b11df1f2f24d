// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_drives.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Finds mounted removable volumes and describes them by label, space and write protection.
// SystemDrives::removable_volumes hands the text of the mount table to RemovableMounts, which
// filters it by mount folder and by the kernel's removable mark, and then completes a Volume for
// each hit. folder_volume fills the same record for a plain folder. Nothing is kept between calls,
// so each one reads the present state of the system.
bool UnderMountFolders(const std::string& mount_point) {
  for (const char* folder : {"/media", "/run/media", "/mnt"}) {
    const std::string f(folder);
    if (mount_point == f || mount_point.rfind(f + "/", 0) == 0) return true;
  }
  return false;
}

// A mounted device such as /dev/sdb1 or /dev/disk/by-label/STICK: is its disk removable?
bool DeviceIsRemovable(const std::string& device) {
  if (device.rfind("/dev/", 0) != 0) return false;  // tmpfs, network shares and the like
  std::error_code ec;
  // Links are followed to the device node, because the kernel knows a disk only by that name: a
  // by-label link to /dev/sdb1 yields "sdb1". A path that cannot be resolved counts as not
  // removable.
  const fs::path real = fs::canonical(device, ec);
  return !ec && KernelMarksRemovable(real.filename().string());
}

// Gives -1 for anything but a digit, which lets Unescape copy a malformed escape unchanged.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int OctalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// The kernel writes a blank in a mount point as \040 (octal), udev a blank in a
// label as \x20 (hex).
std::string Unescape(std::string_view s, bool hex) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both escape forms take four characters, so three must follow the backslash before they may
    // be read.
    const bool room = s[i] == '\\' && s.size() - i > 3;
    if (room && !hex && OctalDigit(s[i + 1]) >= 0 && OctalDigit(s[i + 2]) >= 0 && OctalDigit(s[i + 3]) >= 0) {
      // \040 becomes 0 * 64 + 4 * 8 + 0 = 32, a blank. The loop's own ++i passes the fourth
      // character.
      out += static_cast<char>(OctalDigit(s[i + 1]) * 64 + OctalDigit(s[i + 2]) * 8 + OctalDigit(s[i + 3]));
      i += 3;
    } else if (room && hex && s[i + 1] == 'x' && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool HasOption(const std::string& options, const std::string& option) {
  // Whole items are compared, so "ro" is not found inside "errors=remount-ro".
  std::istringstream list(options);
  std::string o;
  while (std::getline(list, o, ','))
    if (o == option) return true;
  return false;
}

// Read-only when the file system is mounted so or this user may not write the folder.
bool ReadOnly(const std::string& folder) {
  struct statvfs st {};
  if (statvfs(folder.c_str(), &st) == 0 && (st.f_flag & ST_RDONLY)) return true;
  // A folder that does not exist fails here too and so counts as read-only.
  return ::access(folder.c_str(), W_OK) != 0;
}

}  // namespace

std::vector<MountedVolume> RemovableMounts(std::string_view mounts,
                                           const std::function<bool(const std::string& device)>& removable) {
  std::istringstream lines{std::string(mounts)};
  std::string line;
  std::vector<MountedVolume> volumes;
  std::set<std::string> devices;
  while (std::getline(lines, line) && volumes.size() < 2) {
    std::istringstream fields(line);
    std::string device, mount_point, type, options;
    fields >> device >> mount_point >> type >> options;
    // Decoded only after the split into fields: a blank decoded earlier would cut the mount point
    // in two.
    mount_point = Unescape(mount_point, false);
    // A device mounted twice keeps its first accepted mount point. `removable` is asked last, so
    // it is called only for new devices under the mount folders.
    if (!UnderMountFolders(mount_point) || devices.count(device) || !removable(device)) continue;
    devices.insert(device);
    volumes.push_back({device, mount_point, HasOption(options, "ro")});
  }
  return volumes;
}

bool KernelMarksRemovable(const std::string& name, const fs::path& sys) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  std::error_code ec;
  // The entries of class/block are links into the device tree. Only the resolved path has the disk
  // as the parent of its partition, as in block/sdb/sdb1.
  fs::path dir = fs::canonical(sys / "class/block" / name, ec);
  if (ec) return false;
  // A partition's folder lies inside its disk's folder, which holds the mark.
  if (fs::exists(dir / "partition", ec)) dir = dir.parent_path();
  std::ifstream mark(dir / "removable");
  char c = 0;
  return mark.get(c) && c == '1';
}

std::string VolumeLabel(const std::string& device, const fs::path& by_label) {
  std::error_code ec;
  const fs::path real = fs::canonical(device, ec);
  if (ec) return {};
  // `ec` ends the loop when the folder cannot be read; a dangling link sets only `link_ec` and is
  // passed over.
  for (fs::directory_iterator it(by_label, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    if (fs::canonical(it->path(), link_ec) == real && !link_ec) return Unescape(it->path().filename().string(), true);
  }
  return {};
}

std::vector<Volume> SystemDrives::removable_volumes() {
  std::ifstream file("/proc/self/mounts");
  std::stringstream mounts;
  mounts << file.rdbuf();
  std::vector<Volume> volumes;
  for (const MountedVolume& m : RemovableMounts(mounts.str(), DeviceIsRemovable)) {
    Volume v;
    v.label = VolumeLabel(m.device);
    // Without a label the last part of the mount point serves: /media/me/STICK gives "STICK".
    if (v.label.empty()) v.label = fs::path(m.mount_point).filename().string();
    v.mount_point = m.mount_point;
    v.space = space(m.mount_point);
    v.read_only = m.read_only || ReadOnly(m.mount_point);
    volumes.push_back(std::move(v));
  }
  return volumes;
}

Result<Volume> SystemDrives::folder_volume(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    const std::string why = ec ? ec.message() : fs::exists(folder, ec) ? "not a folder" : "no such folder";
    return {{}, Status::Error("the folder " + folder + " cannot be opened (" + why + ").")};
  }
  Volume v;
  const fs::path path = fs::path(folder).lexically_normal();
  // A trailing slash leaves the file name empty, so "/home/me/discs/" takes "discs" from the
  // parent path.
  v.label = path.has_filename() ? path.filename().string() : path.parent_path().filename().string();
  v.mount_point = folder;
  v.space = space(folder);
  v.read_only = ReadOnly(folder);
  return {std::move(v), Status::Ok()};
}

Space SystemDrives::space(const std::string& folder) {
  struct statvfs st {};
  if (statvfs(folder.empty() ? "." : folder.c_str(), &st) != 0) return {};
  // The counts are in fragments; a file system without fragments leaves f_frsize 0.
  const auto unit = static_cast<int64_t>(st.f_frsize ? st.f_frsize : st.f_bsize);
  // f_bavail leaves out blocks reserved for the superuser. With a unit of 4096, 1000 available
  // blocks are 4096000 bytes.
  return {static_cast<int64_t>(st.f_bavail) * unit, static_cast<int64_t>(st.f_blocks) * unit, unit};
}

}  // namespace vantrel
