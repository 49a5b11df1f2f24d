// SPDX-License-Identifier: GPL-3.0-or-later
// The diskette stand-ins: which mounted volumes count as removable drives, how
// the kernel's removable mark is found for a partition, where a volume's label
// comes from, and a chosen folder as a drive. No window is involved.
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStringList>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "exchange/backup.h"
#include "storage/item_fields.h"
#include "platform/system_drives.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

// Each message must begin as the next step says; its action runs before the
// answer. The first mismatch is kept in `fault`.
class StepPrompts : public Prompts {
 public:
  struct Step {
    std::string starts;
    std::function<void()> action;
    Answer answer = Answer::Ok;
  };
  std::deque<Step> steps;
  std::string fault;

  Answer message(const std::string& text, Icon, Buttons, const std::string&) override {
    if (steps.empty() || text.rfind(steps.front().starts, 0) != 0) {
      if (fault.empty()) fault = "unexpected message: " + text;
      return Answer::Cancel;
    }
    Step step = std::move(steps.front());
    steps.pop_front();
    if (step.action) step.action();
    return step.answer;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

void WriteFile(const std::string& path, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

// A mount namespace of this process's own (and a user namespace, for a user
// who may not mount): empty when it could be made, or why not.
std::string OwnMountNamespace() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
    WriteFile("/proc/self/setgroups", "deny");
    WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("no mount namespace: ") + std::strerror(errno);
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mounts cannot be made private: ") + std::strerror(errno);
  return {};
}

// A 160 KiB stick of 4 KiB units (a tmpfs) put in at `folder`, over whatever is there.
bool PutInStick(const std::string& folder) {
  return ::mount("vantrel-stick", folder.c_str(), "tmpfs", 0, "size=160k,mode=0777") == 0;
}

// Backs up 150 records onto sticks swapped at one mount point and restores
// them; "ok", or what went wrong.
std::string BackUpAndRestoreOnSticks(const testing::TempDir& dir) {
  const std::string stick = dir.file("stick"), lib_path = dir.file("LIB.ZOR"), copy = dir.file("second");
  if (std::string why = OwnMountNamespace(); !why.empty()) return "skip: " + why;
  if (!PutInStick(stick)) return std::string("skip: tmpfs cannot be mounted: ") + std::strerror(errno);
  struct statvfs st {};
  if (::statvfs(stick.c_str(), &st) != 0 || st.f_frsize != 4096) return "the stick's unit is not 4 KiB";

  std::vector<std::string> titles;
  for (int i = 1; i <= 150; ++i) titles.push_back("Title " + std::to_string(i));
  testing::WriteLibrary(lib_path, titles);
  const std::string original = testing::ReadBytes(lib_path);
  Library library;
  if (!library.OpenLibraryFile(lib_path)) return "cannot open the library";
  library.EditMode = true;
  SystemDrives drives;
  drives.choose_folder('A', stick);
  testing::RecordingProgress progress;
  StepPrompts prompts;
  const std::string medium = "drive A: (the folder " + stick + ")";
  prompts.steps = {{"Insert diskette # 1 into " + medium, {}},
                   {"Insert diskette # 2 into " + medium, [&] { PutInStick(stick); }},
                   {kBackupSuccessText, {}}};
  if (BackupLibrary({library, drives, 'A', prompts, progress}) != BackupOutcome::Done)
    return "backup: " + prompts.fault;
  auto size = [&](const std::string& name) { return SizeOf(fs::path(stick) / name); };
  if (size("ZORBAKUP.2") != BackupFileLength(44) || size("ZORBAKUP.ID") < 0)
    return "the second stick is not 44 records";
  fs::create_directory(copy);
  for (const char* name : {"ZORBAKUP.2", "ZORBAKUP.ID"}) fs::copy_file(fs::path(stick) / name, fs::path(copy) / name);
  ::umount(stick.c_str());
  if (size("ZORBAKUP.1") != BackupFileLength(106) || size("ZORBAKUP.ID") < 0)
    return "the first stick is not 106 records";

  library.Close();
  testing::WriteLibrary(lib_path, {"only"});
  if (!library.OpenLibraryFile(lib_path)) return "cannot open the library again";
  library.EditMode = true;
  prompts.steps = {{kRestoreWarningText, {}, Answer::Yes},
                   {"Insert diskette # 1 into " + medium, {}},
                   {"Insert diskette # 2 into " + medium,
                    [&] {
                      PutInStick(stick);
                      for (const char* name : {"ZORBAKUP.2", "ZORBAKUP.ID"})
                        fs::copy_file(fs::path(copy) / name, fs::path(stick) / name);
                    }},
                   {kRestoreSuccessText, {}}};
  if (RestoreLibrary({library, drives, 'A', prompts, progress}) != RestoreOutcome::Restored)
    return "restore: " + prompts.fault;
  const std::string restored = testing::ReadBytes(lib_path);
  if (restored.size() != original.size())
    return "the restored library is " + std::to_string(restored.size()) + " bytes";
  // Record 1's edit lock is this station's, which is in edit mode.
  const size_t lock = item_offset::EditLock;
  for (size_t i = 0; i < original.size(); ++i)
    if (restored[i] != original[i] && (i < lock || i >= lock + 2))
      return "the restored library differs at byte " + std::to_string(i);
  return "ok";
}

}  // namespace

class SystemDrivesTest : public QObject {
  Q_OBJECT

 private slots:
  void onlyRemovableVolumesUnderTheMountFoldersCount() {
    const std::set<std::string> removable = {"/dev/sdb1", "/dev/sdc1", "/dev/sdd", "/dev/sde1"};
    auto is_removable = [&](const std::string& device) { return removable.count(device) > 0; };
    struct {
      const char* mounts;
      const char* mount_points;  // joined by "|"; "!" before one mounted read-only
    } cases[] = {
        {"", ""},
        {"/dev/sdb1 /media/ann/STICK vfat rw 0 0\n", "/media/ann/STICK"},
        {"/dev/sdb1 /run/media/ann/STICK vfat rw 0 0\n", "/run/media/ann/STICK"},
        {"/dev/sdb1 /mnt/stick vfat rw 0 0\n", "/mnt/stick"},
        {"/dev/sdb1 /mnt vfat rw 0 0\n", "/mnt"},
        {"/dev/sdb1 /media/ann/CARD vfat ro,nosuid 0 0\n", "!/media/ann/CARD"},
        {"/dev/sdb1 /media/ann/CARD vfat rw,nosuid,errors=remount-ro 0 0\n", "/media/ann/CARD"},
        // Fixed disks mounted under /mnt or /media are no diskettes.
        {"/dev/sda2 /mnt/data ext4 rw 0 0\n/dev/sda3 /media/backup ext4 rw 0 0\n", ""},
        // A removable disk mounted elsewhere is not offered.
        {"/dev/sdb1 /home/ann/stick vfat rw 0 0\n", ""},
        {"tmpfs /run/media/ann tmpfs rw 0 0\nserver:/share /mnt/share nfs rw 0 0\n", ""},
        // The same volume mounted twice is one drive; at most two drives, A: and B:.
        {"/dev/sdb1 /media/a vfat rw 0 0\n/dev/sdb1 /mnt/a vfat rw 0 0\n", "/media/a"},
        {"/dev/sdb1 /media/a vfat rw 0 0\n/dev/sdc1 /media/b vfat rw 0 0\n/dev/sdd /media/c vfat rw 0 0\n",
         "/media/a|/media/b"},
        // The kernel writes a blank in a mount point as \040.
        {"/dev/sda1 / ext4 rw 0 0\n/dev/sde1 /media/ann/My\\040Stick vfat rw 0 0", "/media/ann/My Stick"},
    };
    for (auto& c : cases) {
      QStringList found;
      for (const MountedVolume& v : RemovableMounts(c.mounts, is_removable))
        found << QString::fromStdString((v.read_only ? "!" : "") + v.mount_point);
      QCOMPARE(found.join('|'), QString(c.mount_points));
    }
  }

  void labelsComeFromTheDeviceLinks() {
    testing::TempDir dev;
    for (const char* device : {"sdb1", "sdc1", "sdd1"}) testing::WriteBytes((dev.path() / device).string(), "");
    const fs::path by_label = dev.path() / "by-label";
    fs::create_directory(by_label);
    fs::create_symlink("../sdb1", by_label / "STICK");
    fs::create_symlink("../sdc1", by_label / "My\\x20Card");
    struct {
      const char* device;
      const char* label;
    } cases[] = {{"sdb1", "STICK"}, {"sdc1", "My Card"}, {"sdd1", ""}, {"missing", ""}};
    for (auto& c : cases) QCOMPARE(VolumeLabel((dev.path() / c.device).string(), by_label), std::string(c.label));
  }

  void aChosenFolderIsItsOwnVolume() {
    testing::TempDir dir;
    SystemDrives drives;
    const std::string folder = (dir.path() / "Backups").string();
    drives.choose_folder('A', folder);
    // Missing, the folder is a drive that is not ready.
    Result<Volume> r = drives.drive('A');
    QVERIFY(!r.status);
    QVERIFY2(r.status.message().rfind("Drive A: is not ready: the folder " + folder, 0) == 0,
             r.status.message().c_str());
    fs::create_directory(folder);
    r = drives.drive('A');
    QVERIFY2(r.status.ok(), r.status.message().c_str());
    QCOMPARE(r.outcome.label, std::string("Backups"));
    QCOMPARE(r.outcome.mount_point, folder);
    QVERIFY(r.outcome.space.total_bytes > 0);
    QVERIFY(r.outcome.space.free_bytes >= 0 && r.outcome.space.free_bytes <= r.outcome.space.total_bytes);
    QCOMPARE(r.outcome.read_only, false);
    // The space of a folder is that of the file system holding it.
    const Space space = drives.space(dir.path().string());
    QCOMPARE(space.total_bytes, r.outcome.space.total_bytes);
    QCOMPARE(drives.space((dir.path() / "missing").string()).free_bytes, int64_t(-1));
    struct statvfs st {};
    QCOMPARE(::statvfs(folder.c_str(), &st), 0);
    QCOMPARE(space.unit_bytes, static_cast<int64_t>(st.f_frsize ? st.f_frsize : st.f_bsize));
  }

  // Real file systems with 4 KiB units (tmpfs, in a mount namespace of a child
  // process), two swapped in turn at one mount point: each takes what its units
  // hold, ZORBAKUP.ID included, and the set restores.
  void aSetSpansSmallFileSystemsWith4KiBUnitsAtOneMountPoint() {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "stick");
    const pid_t pid = ::fork();
    if (pid == 0) {
      testing::WriteBytes(dir.file("result"), BackUpAndRestoreOnSticks(dir));
      ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    const std::string result = testing::ReadBytes(dir.file("result"));
    if (result.rfind("skip: ", 0) == 0) QSKIP(result.c_str());
    QCOMPARE(QString::fromStdString(result), QString("ok"));
  }

  void kernelMarkOfTheDiskHoldingAPartition() {
    testing::TempDir sys;
    auto disk = [&](const std::string& name, const char* mark, std::vector<std::string> partitions) {
      const fs::path dir = sys.path() / "devices/pci0000:00/usb1" / name;
      fs::create_directories(dir);
      testing::WriteBytes((dir / "removable").string(), std::string(mark) + "\n");
      fs::create_directories(sys.path() / "class/block");
      fs::create_directory_symlink(dir, sys.path() / "class/block" / name);
      for (const std::string& p : partitions) {
        fs::create_directories(dir / p);
        testing::WriteBytes((dir / p / "partition").string(), "1\n");
        fs::create_directory_symlink(dir / p, sys.path() / "class/block" / p);
      }
    };
    disk("sda", "0", {"sda1", "sda2"});
    disk("sdb", "1", {"sdb1"});
    disk("sr0", "1", {});
    struct {
      const char* block;
      bool removable;
    } cases[] = {{"sda", false}, {"sda2", false},    {"sdb", true}, {"sdb1", true},
                 {"sr0", true},  {"nvme0n1", false}, {"", false}};
    for (auto& c : cases) QVERIFY2(KernelMarksRemovable(c.block, sys.path()) == c.removable, c.block);
  }
};

QTEST_APPLESS_MAIN(SystemDrivesTest)
#include "system_drives_test.moc"
