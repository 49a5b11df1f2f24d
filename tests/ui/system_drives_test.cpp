// The diskette stand-ins: which mounted volumes count as removable drives, and how
// the kernel's removable mark is found for a partition. No window is involved.
#include <QTest>
#include <filesystem>
#include <set>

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
      int drives;
    } cases[] = {
        {"", 0},
        {"/dev/sdb1 /media/ann/STICK vfat rw 0 0\n", 1},
        {"/dev/sdb1 /run/media/ann/STICK vfat rw 0 0\n", 1},
        {"/dev/sdb1 /mnt/stick vfat rw 0 0\n", 1},
        {"/dev/sdb1 /mnt vfat rw 0 0\n", 1},
        // Fixed disks mounted under /mnt or /media are no diskettes.
        {"/dev/sda2 /mnt/data ext4 rw 0 0\n/dev/sda3 /media/backup ext4 rw 0 0\n", 0},
        // A removable disk mounted elsewhere is not offered.
        {"/dev/sdb1 /home/ann/stick vfat rw 0 0\n", 0},
        {"tmpfs /run/media/ann tmpfs rw 0 0\nserver:/share /mnt/share nfs rw 0 0\n", 0},
        // The same volume mounted twice is one drive; at most two drives, A: and B:.
        {"/dev/sdb1 /media/a vfat rw 0 0\n/dev/sdb1 /mnt/a vfat rw 0 0\n", 1},
        {"/dev/sdb1 /media/a vfat rw 0 0\n/dev/sdc1 /media/b vfat rw 0 0\n/dev/sdd /media/c vfat rw 0 0\n", 2},
        {"/dev/sda1 / ext4 rw 0 0\n/dev/sde1 /media/ann/My\\040Stick vfat rw 0 0", 1},
    };
    for (auto& c : cases) QCOMPARE(CountRemovableVolumes(c.mounts, is_removable), c.drives);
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
