#include "platform/system_drives.h"

#include <sys/statvfs.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vantrel {

namespace {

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
  const std::filesystem::path real = std::filesystem::canonical(device, ec);
  return !ec && KernelMarksRemovable(real.filename().string());
}

}  // namespace

int CountRemovableVolumes(std::string_view mounts, const std::function<bool(const std::string& device)>& removable) {
  std::istringstream lines{std::string(mounts)};
  std::string line;
  std::set<std::string> devices;
  while (std::getline(lines, line) && devices.size() < 2) {
    std::istringstream fields(line);
    std::string device, mount_point;
    fields >> device >> mount_point;
    if (UnderMountFolders(mount_point) && removable(device)) devices.insert(device);
  }
  return static_cast<int>(devices.size());
}

bool KernelMarksRemovable(const std::string& name, const std::filesystem::path& sys) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::canonical(sys / "class/block" / name, ec);
  if (ec) return false;
  // A partition's folder lies inside its disk's folder, which holds the mark.
  if (std::filesystem::exists(dir / "partition", ec)) dir = dir.parent_path();
  std::ifstream mark(dir / "removable");
  char c = 0;
  return mark.get(c) && c == '1';
}

int SystemDrives::floppy_count() {
  std::ifstream file("/proc/self/mounts");
  std::stringstream mounts;
  mounts << file.rdbuf();
  return CountRemovableVolumes(mounts.str(), DeviceIsRemovable);
}

int64_t SystemDrives::free_bytes(const std::string& path) {
  struct statvfs st {};
  if (statvfs(path.empty() ? "." : path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

}  // namespace vantrel
