// The diskette stand-ins: which mounted volumes count as removable drives, how
// the kernel's removable mark is found for a partition, where a volume's label
// comes from, and a chosen folder as a drive. No window is involved.
#include <QStringList>
#include <QTest>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/system_drives.h"
#include "support/temp_dir.h"

using namespace vantrel;
namespace fs = std::filesystem;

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
    for (auto& c : cases)
      QCOMPARE(VolumeLabel((dev.path() / c.device).string(), by_label), std::string(c.label));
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
    } cases[] = {{"sda", false}, {"sda2", false}, {"sdb", true}, {"sdb1", true},
                 {"sr0", true},  {"nvme0n1", false}, {"", false}};
    for (auto& c : cases) QVERIFY2(KernelMarksRemovable(c.block, sys.path()) == c.removable, c.block);
  }
};

QTEST_APPLESS_MAIN(SystemDrivesTest)
#include "system_drives_test.moc"
