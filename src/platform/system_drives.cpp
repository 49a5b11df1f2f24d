#include "platform/system_drives.h"

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vantrel {

int SystemDrives::floppy_count() {
  // Mount points of removable volumes, in the order the system lists them.
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  int n = 0;
  while (std::getline(mounts, line) && n < 2) {
    std::istringstream fields(line);
    std::string device, mount_point;
    fields >> device >> mount_point;
    if (mount_point.rfind("/media/", 0) == 0 || mount_point.rfind("/run/media/", 0) == 0 ||
        mount_point.rfind("/mnt/", 0) == 0)
      ++n;
  }
  return n;
}

int64_t SystemDrives::free_bytes(const std::string& path) {
  struct statvfs st {};
  if (statvfs(path.empty() ? "." : path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

}  // namespace vantrel
