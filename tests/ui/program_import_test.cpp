// SPDX-License-Identifier: GPL-3.0-or-later
// The IMPORT from items for the older programs' music and video files, run from
// the main window's menu: the records in the library and on screen afterwards,
// the record list forgotten, and No at the warning changing nothing.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/startup.h"
#include "exchange/import_common.h"
#include "exchange/program_import.h"
#include "lists/list_window.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"
#include "platform/qt_prompts.h"
#include "platform/tooltip_switch.h"
#include "storage/pick_lists.h"
#include "support/temp_dir.h"
#include "ui/window_rig.h"

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Records of `size` blanks, each with its title in bytes 1-50 and, for the
// music file, "Smith" and "John" as the artist's two name parts.
std::string OldProgramFile(size_t size, const std::vector<std::string>& titles) {
  std::string out;
  for (const std::string& t : titles) {
    std::string r(size, ' ');
    r.replace(0, t.size(), t);
    if (size == 450) r.replace(50, 4, "John").replace(100, 5, "Smith");
    out += r;
  }
  return out;
}

}  // namespace

class ProgramImportTest : public QObject, MainWindowRig {
  Q_OBJECT

  void open(const std::vector<std::string>& titles) {
    Open(titles);
    QVERIFY(rig->library.EditMode);
  }
  std::vector<std::string> libraryTitles() {
    Library l(ReadOnlyFileOpener());
    std::vector<std::string> out;
    if (!l.OpenLibraryFile(rig->dir.file("lib.ZOR"))) qFatal("cannot open the library");
    ItemRecord r;
    for (int32_t n = 1; n <= l.record_count(); ++n) {
      if (l.ReadRecord(n, r) != ReadResult::Ok) qFatal("cannot read record %d", n);
      out.emplace_back(r.Title.trimmed_right());
    }
    return out;
  }

 private slots:
  void init() { Reset(); }
  void cleanup() { Close(); }

  void menuItemsImportAndShowRecordOne() {
    open({"old 1", "old 2", "old 3"});
    QTest::mouseClick(find<QPushButton>("SearchButton"), Qt::LeftButton);  // a record list exists now
    window->returnFromListWindow();
    QVERIFY(find<QPushButton>("RTLButton")->isVisible());
    window->commands().Last();
    QCOMPARE(counter(), QString("Record  3 of  3"));

    const std::string music = rig->dir.file("mymusic.dat");
    WriteBytes(music, OldProgramFile(450, {"Help!", "Revolver"}));
    rig->prompts.expect_file_dialog(music);
    rig->prompts.expect_message(kImportOverwriteText, Answer::Yes);
    rig->prompts.expect_message(LayoutOf(ProgramFile::Music).completion);
    window->items().import_music_file->trigger();
    QCOMPARE(libraryTitles(), (std::vector<std::string>{"Help!", "Revolver"}));
    QCOMPARE(counter(), QString("Record  1 of  2"));
    QCOMPARE(shownTitle(), QString("Help!"));
    QCOMPARE(find<QLineEdit>("ArtistBox")->text(), QString("Smith, John"));
    QVERIFY(!find<QPushButton>("RTLButton")->isVisible());
    QVERIFY(window->isEnabled());
    QCOMPARE(rig->prompts.file_requests().back().title, std::string("import SONGBASE.DAT or MYMUSIC.DAT"));
    // The dialog offers the names in both letter cases.
    QCOMPARE(QtPrompts::QtFilter(rig->prompts.file_requests().back().filter), QString("DAT files (*.DAT *.dat)"));

    const std::string video = rig->dir.file("VCRBASE.DAT");
    WriteBytes(video, OldProgramFile(340, {"Casablanca", "Vertigo", "Psycho"}));
    rig->prompts.expect_file_dialog(video);
    rig->prompts.expect_message(kImportOverwriteText, Answer::Yes);
    rig->prompts.expect_message("IMPORT Complete");
    window->items().import_video_file->trigger();
    QCOMPARE(libraryTitles(), (std::vector<std::string>{"Casablanca", "Vertigo", "Psycho"}));
    QCOMPARE(counter(), QString("Record  1 of  3"));
    QCOMPARE(shownTitle(), QString("Casablanca"));
    QCOMPARE(rig->prompts.file_requests().back().title, std::string("import MYVIDEOS.DAT or VCRBASE.DAT"));
  }

  void noAtTheWarningLeavesTheLibraryByteIdentical() {
    open({"old 1", "old 2", "old 3"});
    window->commands().Last();
    const std::string before = ReadBytes(rig->dir.file("lib.ZOR"));
    const std::string music = rig->dir.file("SONGBASE.DAT");
    WriteBytes(music, OldProgramFile(450, {"Help!"}));
    rig->prompts.expect_file_dialog(music);
    rig->prompts.expect_message(kImportOverwriteText, Answer::No);
    window->items().import_music_file->trigger();
    QCOMPARE(ReadBytes(rig->dir.file("lib.ZOR")), before);
    QCOMPARE(counter(), QString("Record  3 of  3"));
    QCOMPARE(shownTitle(), QString("old 3"));
    QVERIFY(window->isEnabled());

    // A name of the other program's file is refused before any question.
    rig->prompts.expect_file_dialog(music);
    rig->prompts.expect_message(kProgramFileNotAChoiceText);
    window->items().import_video_file->trigger();
    QCOMPARE(ReadBytes(rig->dir.file("lib.ZOR")), before);
  }
};

QTEST_MAIN(ProgramImportTest)
#include "program_import_test.moc"
