// SPDX-License-Identifier: GPL-3.0-or-later
// The one commit every replacing write goes through: the file put in place
// keeps the mode, owner and extended attributes of the one it replaces, for
// whole-file writes and library rewrites alike, and a folder that cannot be
// flushed or attributes that cannot be copied never undo a finished write.
#include "storage/file_commit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>

#include "exchange/csv_import.h"
#include "lists/library_sort.h"
#include "storage/output_file.h"
#include "unit/backup_fixture.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::FailingFileOps;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* kAttribute = "user.vantrel.note";
constexpr const char* kAttributeValue = "kept";

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

class FileCommitTest : public testing::BackupTest {
 public:
  // Gives the library a mode of its own, another owner where the test may give
  // one (as root) and a user attribute; false when the file system keeps no
  // user attributes, so the commit's copy is seen through the ops alone.
  bool Mark() {
    const std::string path = lib_path();
    EXPECT_EQ(::chmod(path.c_str(), 0640), 0);
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    }
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    uid = st.st_uid;
    gid = st.st_gid;
    if (::setxattr(path.c_str(), kAttribute, kAttributeValue, 4, 0) == 0) return true;
    EXPECT_TRUE(errno == ENOTSUP || errno == EPERM) << std::strerror(errno);
    return false;
  }
  void ExpectKept(bool attributes, const FailingFileOps& ops) {
    const std::string path = lib_path();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_NE(std::find(ops.attributes_copied_from.begin(), ops.attributes_copied_from.end(), path),
              ops.attributes_copied_from.end())
        << "the commit copies the replaced file's attributes";
    EXPECT_NE(std::find(ops.folders_flushed.begin(), ops.folders_flushed.end(), dir.file("lib")),
              ops.folders_flushed.end())
        << "the commit flushes the library's folder";
    if (attributes) {
      char value[16] = {};
      EXPECT_EQ(::getxattr(path.c_str(), kAttribute, value, sizeof value), 4);
      EXPECT_STREQ(value, kAttributeValue);
    }
    EXPECT_EQ(FilesIn(dir.path() / "lib"), std::set<std::string>{"RECORDS.ZOR"});
  }

  uid_t uid = 0;
  gid_t gid = 0;
};

TEST_F(FileCommitTest, ASortedImportedOrRestoredLibraryKeepsModeOwnerAndAttributes) {
  struct Case {
    const char* name;
    std::function<void(FileCommitTest&)> prepare;
    std::function<void(FileCommitTest&, FileOps&)> run;
  } cases[] = {
      {"sort", [](FileCommitTest& t) { t.OpenLibrary(testing::LibraryOf(3, "Set ")); },
       [](FileCommitTest& t, FileOps& ops) {
         SortKeys keys;
         keys.reverse = true;
         Result<SortOutcome> r = SortLibrary(t.library, keys, t.progress, ops);
         EXPECT_TRUE(r.status) << r.status.message();
         EXPECT_EQ(r.outcome, SortOutcome::Sorted);
       }},
      {"CSV import", [](FileCommitTest& t) { t.OpenLibrary(testing::LibraryOf(3, "Set ")); },
       [](FileCommitTest& t, FileOps& ops) {
         const std::string csv = t.dir.file("list.csv");
         WriteBytes(csv, "one,x\r\ntwo,x\r\n");
         const CsvMatch matches[] = {{1, CsvTarget::Title}};
         CsvImportRequest q{t.library, csv, matches, CsvEncoding::Windows1252, false, false, t.progress, nullptr, ops};
         Result<CsvImportCount> r = ImportCsvRecords(q);
         EXPECT_TRUE(r.status) << r.status.message();
         EXPECT_EQ(r.outcome.imported, 2);
       }},
      {"restore",
       [](FileCommitTest& t) {
         t.OpenLibrary(testing::LibraryOf(3, "Set "));
         t.Insert(1, 1);
         t.prompts.expect(kBackupSuccessText);
         ASSERT_EQ(BackupLibrary(t.Request()), BackupOutcome::Done);
         t.OpenLibrary(testing::LibraryOf(1, "Blank "));  // one record: no warning
       },
       [](FileCommitTest& t, FileOps& ops) {
         t.Insert(1, 1);
         t.prompts.expect(kRestoreSuccessText);
         EXPECT_EQ(RestoreLibrary(t.Request(ops)), RestoreOutcome::Restored);
         EXPECT_EQ(t.library.record_count(), 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(*this);
    const std::string before = ReadBytes(lib_path());
    const bool attributes = Mark();
    FailingFileOps ops;
    c.run(*this, ops);
    Verify();
    EXPECT_NE(ReadBytes(lib_path()), before) << "the command rewrote the library";
    ExpectKept(attributes, ops);
  }
}

// The folder's flush and the attribute copy come after the contents are whole
// and flushed: their failure leaves the new file in place and the write done.
TEST_F(FileCommitTest, AFailedFolderFlushOrAttributeCopyLeavesTheNewFileInPlace) {
  struct Writer {
    const char* name;
    std::function<Status(FileCommitTest&, FileOps&)> write;
  } writers[] = {
      {"whole-file write",
       [](FileCommitTest& t, FileOps& ops) {
         OutputFile out(t.lib_path(), ops);
         if (Status s = out.Open(); !s) return s;
         if (Status s = out.Write("new contents"); !s) return s;
         return out.Commit();
       }},
      {"library rewrite",
       [](FileCommitTest& t, FileOps& ops) {
         SortKeys keys;
         keys.reverse = true;
         return SortLibrary(t.library, keys, t.progress, ops).status;
       }},
  };
  struct Failure {
    const char* name;
    std::function<void(FailingFileOps&)> arm;
  } failures[] = {
      {"folder flush", [](FailingFileOps& o) { o.fail_folder_fsync = true; }},
      {"attribute copy", [](FailingFileOps& o) { o.fail_attribute_copy = true; }},
  };
  for (const Writer& w : writers) {
    for (const Failure& f : failures) {
      SCOPED_TRACE(std::string(w.name) + ", " + f.name);
      OpenLibrary(testing::LibraryOf(3, "Set "));
      const std::string before = ReadBytes(lib_path());
      ASSERT_EQ(::chmod(lib_path().c_str(), 0640), 0);
      FailingFileOps ops;
      f.arm(ops);
      Status s = w.write(*this, ops);
      EXPECT_TRUE(s) << s.message();
      EXPECT_NE(ReadBytes(lib_path()), before);
      struct stat st {};
      ASSERT_EQ(::stat(lib_path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(ops.folders_flushed, std::vector<std::string>{dir.file("lib")});
      EXPECT_EQ(ops.attributes_copied_from, std::vector<std::string>{lib_path()});
      EXPECT_EQ(FilesIn(dir.path() / "lib"), std::set<std::string>{"RECORDS.ZOR"});
    }
  }
}

}  // namespace
}  // namespace vantrel
