// SPDX-License-Identifier: GPL-3.0-or-later
// The ASCII import's match window (AsciiForm) on the offscreen platform: its
// controls, the MATCH rules, IMPORT and CANCEL on a small library, and the
// File menu item that checks the chosen file and opens the window.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "exchange/ascii_import_window.h"
#include "exchange/import_common.h"
#include "lists/record_list.h"
#include "mainwin/main_window.h"
#include "platform/tooltip_switch.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"
#include "ui/window_rig.h"

using namespace vantrel;
using vantrel::testing::ReadBytes;
using vantrel::testing::RecordingProgress;
using vantrel::testing::ScriptedPrompts;
using vantrel::testing::WriteBytes;

namespace {

// Each test starts from one of these: a small library written to the rig's directory and opened in
// edit mode. Member initializers run before the constructor body, so `path` and `csv` are already
// set when the body uses them.
struct Fixture : testing::WindowRig {
  explicit Fixture(const std::vector<std::string>& titles) {
    testing::WriteLibrary(path, titles);
    // Taken before the library is opened, so tests can compare the file byte for byte and show
    // that a refused or cancelled import wrote nothing.
    before = ReadBytes(path);
    library.EditMode = true;
    // `qFail` records the failure but does not leave the constructor, so a test goes on with an
    // unopened library and may report further failures after this one.
    if (!library.OpenLibraryFile(path)) QTest::qFail("cannot open the test library", __FILE__, __LINE__);
  }
  // Reads the titles back through the open library rather than from the file's bytes. A record
  // that does not read as `Ok` is left out, so the result can be shorter than `record_count()`.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    ItemRecord r;
    // Record numbers start at 1, hence the inclusive upper bound.
    for (int32_t n = 1; n <= library.record_count(); ++n)
      if (library.ReadRecord(n, r) == ReadResult::Ok) out.emplace_back(r.Title.trimmed());
    return out;
  }
  // The window over a file of these bytes, as the menu item opens it.
  AsciiForm& open(const std::string& bytes) {
    WriteBytes(csv, bytes);
    if (!file.Read(csv)) QTest::qFail("cannot read the test file", __FILE__, __LINE__);
    window = std::make_unique<AsciiForm>(services, csv, file);
    // `show()` returns at once, where `exec()` would block until the window closed. The test can
    // then press the buttons itself, although the window is modal.
    window->show();
    return *window;
  }

  std::string path = dir.file("LIB.ZOR");
  std::string csv = dir.file("list.csv");
  std::string before;
  CsvFile file;
  // Declared after `file` so that it is destroyed first: the window is built on `file`, and
  // members are destroyed in reverse order.
  std::unique_ptr<AsciiForm> window;
};

// The item texts in list order, so comparing them checks the order as well as the content.
QStringList Texts(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Selects the item whose text is `text` (nothing else) in the list.
void Select(QListWidget* list, const QString& text) {
  // Clearing first keeps an earlier choice from staying selected beside the new one.
  list->clearSelection();
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return list->item(i)->setSelected(true);
  // Reached when no item has this text. The failure is recorded, but the caller carries on with
  // nothing selected in this list.
  QTest::qFail(qPrintable("no item " + text), __FILE__, __LINE__);
}

// Makes a match as the user would, with one choice in either list and a real click, so the
// button's own handler runs. `field` is the whole item text with its number, such as " 3 >
// Comedy"; `target` is the record field's caption.
void Match(AsciiForm& w, const QString& field, const QString& target) {
  Select(w.field_list_, field);
  Select(w.record_field_list_, target);
  QTest::mouseClick(w.match_button_, Qt::LeftButton);
}

}  // namespace

// QtTest runs the private slots below as separate tests, and each builds its own `Fixture`, so no
// library or window carries over. Prompts follow one pattern: script the expected message, act,
// then call `verify()`. `QCOMPARE` and `QVERIFY` return from the enclosing function on failure,
// which is why they stand in the tests themselves while the helpers use `qFail`.
class AsciiImportWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsCarryTheirCaptions() {
    Fixture f({"A"});
    // Set before the window is built. The padded, mixed-case caption must show up in the ZOR list
    // as "ALBUM", trimmed and in capitals, where the other tests see "TITLE".
    f.settings.TitleCaption.set(" Album ");
    // Two records, of which the list shows just the first. The quotes around `1` and `Abbey Road`
    // must not appear there, and C3 A9 is the UTF-8 form of é.
    AsciiForm& w = f.open("\"1\",\"Abbey Road\",Beatles,Caf\xC3\xA9\r\n2,Help!,Beatles,x\r\n");
    QCOMPARE(w.objectName(), QString("AsciiForm"));
    QCOMPARE(w.windowTitle(), QString("ZOR - ASCII IMPORT"));
    QVERIFY(w.isModal());
    QCOMPARE(w.heading_panel_->text(), QString("ASCII Import- Field Match"));
    QCOMPARE(w.field_list_label_->text(), QString(" D&ATA fields in ASCII (record #1)"));
    QCOMPARE(w.record_field_list_label_->text(), QString("&ZOR Fields"));
    QCOMPARE(w.match_list_label_->text(), QString("MA&TCHES (field route)"));
    QCOMPARE(w.match_button_->text(), QString("&MATCH"));
    QCOMPARE(w.remove_button_->text(), QString("&REMOVE"));
    QCOMPARE(w.import_button_->text(), QString("&IMPORT"));
    QCOMPARE(w.quit_button_->text(), QString("&CANCEL"));
    QCOMPARE(w.cant_decipher_button_->text(), QString("^ Can't &Desipher? ^"));
    QCOMPARE(w.directions_frame_->title(), QString("Directions"));
    QVERIFY(w.directions_frame_->findChild<QLabel*>()->text().startsWith("Click a DATA field, then click"));
    QCOMPARE(w.notes_label_->text(), QString("*The NOTES field can be matched with more than one DATA field"));
    QCOMPARE(w.header_check_->text(), QString("&First line holds field names"));
    QVERIFY(!w.header_check_->isChecked());
    // Twelve captions, without the loan fields; those are listed when the file itself names them,
    // as the test of the program's own export shows.
    QCOMPARE(Texts(w.record_field_list_),
             (QStringList{"ALBUM", "ARTIST(S)", "MEDIA TYPE", "QUANTITY IN SET", "CATEGORY", "CATALOG NUMBER",
                          "LOCATION", "INDUSTRY RATING", "PERSONAL RATING", "DATED", "VALUE", "NOTES"}));
    QCOMPARE(Texts(w.field_list_),
             (QStringList{" 1 > 1", " 2 > Abbey Road", " 3 > Beatles", QString(" 4 > Caf\u00E9")}));
    QVERIFY2(testing::UnnamedControls(&w).isEmpty(), qPrintable(testing::UnnamedControls(&w).join(", ")));
    const QStringList keys = testing::AccessKeyProblems(&w);
    QVERIFY2(keys.isEmpty(), qPrintable(keys.join("; ")));
    // Tab runs as the window reads: lists, options, buttons left to right.
    QWidget* expected[] = {w.field_list_,           w.record_field_list_, w.match_list_,    w.encoding_box_,
                           w.header_check_,         w.match_button_,      w.remove_button_, w.import_button_,
                           w.cant_decipher_button_, w.quit_button_};
    // Qt's focus chain links all the window's widgets, labels included, so the walk skips whatever
    // Tab would not stop at. A spin box's inner line edit is skipped by its parent's type, since
    // the spin box itself is the stop. The chain is circular, so the loop ends as long as one
    // widget qualifies.
    auto next_tab_stop = [](QWidget* from) {
      QWidget* next = from->nextInFocusChain();
      while (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || next->isHidden() ||
             qobject_cast<QAbstractSpinBox*>(next->parentWidget()))
        next = next->nextInFocusChain();
      return next;
    };
    // Compares neighbours: the stop after each control must be the next one in the array, so an
    // extra stop between two of them fails as well as a wrong order.
    for (size_t i = 1; i < std::size(expected); ++i) QCOMPARE(next_tab_stop(expected[i - 1]), expected[i]);

    // Valid UTF-8 is read as UTF-8, and may be read as Windows-1252 instead.
    QVERIFY(w.encoding_box_->isEnabled());
    QCOMPARE(w.encoding(), CsvEncoding::Utf8);
    // Entry 0 is the Windows-1252 reading. The two bytes of é then become two characters, C3 as Ã
    // and A9 as ©.
    w.encoding_box_->setCurrentIndex(0);
    QCOMPARE(w.field_list_->item(3)->text(), QString(" 4 > Caf\u00C3\u00A9"));

    // Scripted before the click, because `mouseClick` delivers the event at once and the message
    // comes up before it returns.
    f.prompts.expect_message(kCsvHelpText);
    QTest::mouseClick(w.cant_decipher_button_, Qt::LeftButton);
    f.prompts.verify();
    QCOMPARE(f.prompts.messages().back().icon, Icon::Information);
  }

  void aByteOrderMarkSettlesTheEncoding() {
    Fixture f({"A"});
    // The literal is split because a hex escape takes in as many hex digits as follow: joined to
    // the next part, `\xBF` would swallow the `a`.
    AsciiForm& w = f.open("\xEF\xBB\xBF"
                          "a,\xE4\xB8\xAD\r\n");
    QVERIFY(!w.encoding_box_->isEnabled());
    QCOMPARE(w.encoding(), CsvEncoding::Utf8);
    QCOMPARE(w.field_list_->item(1)->text(), QString(" 2 > ?"));  // what would be stored
  }

  // UTF-16 without a byte-order mark is found, and the box may read it otherwise:
  // line 1 is read again in the layout chosen, and when that gives other data
  // fields the matches made are dropped.
  void unmarkedUtf16IsFoundAndTheBoxChoosesHowToReadIt() {
    Fixture f({"old 1", "old 2"});
    // Read little-endian: "a" and "b\u2C00c\u2C00d". Read big-endian, each
    // U+2C00 is a comma (and the rest other letters): three fields.
    const std::u16string text = u"a,b\u2C00c\u2C00d\r\n";
    std::string bytes;
    // Low byte first and no byte-order mark. U+2C00 goes out as 00 2C, which big-endian reads as a
    // comma, while the real comma goes out as 2C 00 and reads as U+2C00. The CR and LF turn into
    // other characters too, so the big-endian reading has no line end.
    for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    AsciiForm& w = f.open(bytes);
    QVERIFY(w.encoding_box_->isEnabled());
    QCOMPARE(w.encoding(), CsvEncoding::Utf16Le);
    QCOMPARE(w.encoding_box_->currentText(), QString("UTF-16 little-endian (Unicode)"));
    // U+2C00 has no place in the 8-bit character set, so it shows as a question mark.
    QCOMPARE(Texts(w.field_list_), (QStringList{" 1 > a", " 2 > b?c?d"}));
    Match(w, " 1 > a", "TITLE");

    // Looked up by the encoding stored with the entry, so the test does not depend on where the
    // UTF-16 entries stand in the box.
    w.encoding_box_->setCurrentIndex(w.encoding_box_->findData(static_cast<int>(CsvEncoding::Utf16Be)));
    QCOMPARE(w.field_list_->count(), 3);
    QCOMPARE(w.match_list_->count(), 0);
    // Twelve again: dropping the match gave TITLE back to the list.
    QCOMPARE(w.record_field_list_->count(), 12);

    // As 8-bit text its NUL bytes are refused; the box stays at the last reading.
    f.prompts.expect_message(kCsvNotTrueText);
    w.encoding_box_->setCurrentIndex(0);
    f.prompts.verify();
    QCOMPARE(f.prompts.messages().back().icon, Icon::Stop);
    QCOMPARE(w.encoding(), CsvEncoding::Utf16Be);
    QCOMPARE(w.field_list_->count(), 3);

    // Going back to little-endian turns three data fields into two, which is why the match has to
    // be made again before the import.
    w.encoding_box_->setCurrentIndex(w.encoding_box_->findData(static_cast<int>(CsvEncoding::Utf16Le)));
    QCOMPARE(Texts(w.field_list_), (QStringList{" 1 > a", " 2 > b?c?d"}));
    Match(w, " 1 > a", "TITLE");
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    QVERIFY(w.imported());
    // The import replaces the library's content: both old records are gone and the file's one line
    // is the sole record.
    QCOMPARE(f.titles(), std::vector<std::string>{"a"});
  }

  void matchMovesTheChoicesAndNotesStays() {
    Fixture f({"A"});
    AsciiForm& w = f.open("a,b,Comedy,d\r\n");
    // Nothing selected, or only one side: the lists stay as they are.
    for (int side = 0; side < 3; ++side) {
      w.field_list_->clearSelection();
      w.record_field_list_->clearSelection();
      if (side == 1) w.field_list_->item(0)->setSelected(true);
      if (side == 2) w.record_field_list_->item(0)->setSelected(true);
      f.prompts.expect_message(kCsvSelectBothText);
      QTest::mouseClick(w.match_button_, Qt::LeftButton);
      f.prompts.verify();
      QCOMPARE(f.prompts.messages().back().icon, Icon::Stop);
      QCOMPARE(w.match_list_->count(), 0);
      QCOMPARE(w.field_list_->count(), 4);
      QCOMPARE(w.record_field_list_->count(), 12);
    }
    // A match takes its item out of both lists. The entry keeps the data field's number, 3, and
    // new entries go to the end, so the list shows the order in which the matches were made.
    Match(w, " 3 > Comedy", "CATEGORY");
    QCOMPARE(Texts(w.match_list_), QStringList{" 3 > CATEGORY"});
    QVERIFY(!Texts(w.record_field_list_).contains("CATEGORY"));
    QCOMPARE(Texts(w.field_list_), (QStringList{" 1 > a", " 2 > b", " 4 > d"}));
    Match(w, " 1 > a", "NOTES");
    Match(w, " 4 > d", "NOTES");
    QCOMPARE(Texts(w.match_list_), (QStringList{" 3 > CATEGORY", " 1 > NOTES", " 4 > NOTES"}));
    // NOTES can take several data fields, so it stays on offer after being matched. Its selection
    // is cleared all the same, so another match needs a fresh choice.
    QVERIFY(Texts(w.record_field_list_).contains("NOTES"));
    QVERIFY(w.record_field_list_->selectedItems().isEmpty());
    QCOMPARE(Texts(w.field_list_), QStringList{" 2 > b"});
  }

  void importWritesTheRecordsAndCancelKeepsTheLibrary() {
    {
      Fixture f({"old 1", "old 2", "old 3"});
      AsciiForm& w = f.open("x,y\r\nTitle,Note\r\n");
      f.prompts.expect_message(kCsvNeedMatchesText);
      QTest::mouseClick(w.import_button_, Qt::LeftButton);
      f.prompts.verify();
      QCOMPARE(f.prompts.messages().back().icon, Icon::Information);
      QCOMPARE(ReadBytes(f.path), f.before);
      // A match is made before CANCEL, so what keeps the library unchanged here is the cancelling
      // and not a lack of matches.
      Match(w, " 1 > x", "TITLE");
      QTest::mouseClick(w.quit_button_, Qt::LeftButton);
      QCOMPARE(w.result(), int(QDialog::Rejected));
      QVERIFY(!w.imported());
      QCOMPARE(ReadBytes(f.path), f.before);
      // No progress caption was shown, so the import never started.
      QVERIFY(f.progress.captions.empty());
    }
    Fixture f({"old 1", "old 2", "old 3"});
    AsciiForm& w = f.open("Name,Note\r\n\"Blue Moon\",\"two\nlines\"\r\n\r\nHelp!,\r\n");
    w.header_check_->setChecked(true);
    QCOMPARE(Texts(w.match_list_), (QStringList{" 1 > TITLE", " 2 > NOTES"}));
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    QVERIFY(w.imported());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.report(), std::string("IMPORT Complete\r\n\r\n2 records were imported."));
    QCOMPARE(f.titles(), (std::vector<std::string>{"Blue Moon", "Help!"}));
    ItemRecord r;
    QCOMPARE(f.library.ReadRecord(1, r), ReadResult::Ok);
    // The lone LF in the file is stored as CR LF in the notes.
    QCOMPARE(std::string(r.Notes.trimmed_right()), std::string("two\r\nlines"));
    QCOMPARE(f.progress.captions,
             (std::vector<std::string>{"Importing...", "Importing record #  1", "Importing record #  2"}));
    // The window must not be left disabled once the import has ended.
    QVERIFY(w.isEnabled());
  }

  // Ticking the box proposes matches from line 1's names, as ordinary matches:
  // the user may take one back and match its fields otherwise. Unticking takes
  // back the proposals and keeps the user's own matches.
  void fieldNamesProposeMatchesTheUserMayChange() {
    Fixture f({"old 1", "old 2"});
    // `="0042"` is the spreadsheet way of keeping a number as text; the catalog number must arrive
    // as 0042 with its zeros. "Colour" resembles no ZOR field name, so it alone stays unmatched.
    AsciiForm& w = f.open("Asset Tag,Name,Manufacturer,Colour,Purchase Cost,Notes\r\n"
                          "=\"0042\",Laptop,Acme,grey,999.5,\"spare, boxed\"\r\n");
    QCOMPARE(w.match_list_->count(), 0);
    w.header_check_->setChecked(true);
    QCOMPARE(Texts(w.match_list_),
             (QStringList{" 1 > CATALOG NUMBER", " 2 > TITLE", " 3 > ARTIST(S)", " 5 > VALUE", " 6 > NOTES"}));
    QCOMPARE(Texts(w.field_list_), QStringList{" 4 > Colour"});
    QCOMPARE(Texts(w.record_field_list_), (QStringList{"MEDIA TYPE", "QUANTITY IN SET", "CATEGORY", "LOCATION",
                                                       "INDUSTRY RATING", "PERSONAL RATING", "DATED", "NOTES"}));

    // Nothing selected: nothing is taken back.
    f.prompts.expect_message("Select a match in the MATCHES list to remove it.");
    QTest::mouseClick(w.remove_button_, Qt::LeftButton);
    f.prompts.verify();
    QCOMPARE(w.match_list_->count(), 5);
    // The manufacturer goes to NOTES rather than ARTIST(S).
    w.match_list_->setCurrentRow(2);
    QTest::mouseClick(w.remove_button_, Qt::LeftButton);
    // The data field returns to its place by number, ahead of field 4, and not to the end of the
    // list.
    QCOMPARE(Texts(w.field_list_), (QStringList{" 3 > Manufacturer", " 4 > Colour"}));
    QCOMPARE(Texts(w.record_field_list_).first(), QString("ARTIST(S)"));
    Match(w, " 3 > Manufacturer", "NOTES");
    Match(w, " 4 > Colour", "CATEGORY");

    w.header_check_->setChecked(false);
    QCOMPARE(Texts(w.match_list_), (QStringList{" 3 > NOTES", " 4 > CATEGORY"}));
    QCOMPARE(Texts(w.field_list_), (QStringList{" 1 > Asset Tag", " 2 > Name", " 5 > Purchase Cost", " 6 > Notes"}));
    // Ticked again, the names propose around the user's matches.
    w.header_check_->setChecked(true);
    // The user's matches stay at the front and field 3 is not proposed for ARTIST(S) again, since
    // it is already in use. NOTES is still proposed for field 6 although field 3 goes there too.
    QCOMPARE(Texts(w.match_list_), (QStringList{" 3 > NOTES", " 4 > CATEGORY", " 1 > CATALOG NUMBER", " 2 > TITLE",
                                                " 5 > VALUE", " 6 > NOTES"}));
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    QVERIFY(w.imported());
    ItemRecord r;
    QCOMPARE(f.library.record_count(), 1);
    QCOMPARE(f.library.ReadRecord(1, r), ReadResult::Ok);
    QCOMPARE(std::string(r.Catalog_Number.trimmed()), std::string("0042"));
    QCOMPARE(std::string(r.Title.trimmed()), std::string("Laptop"));
    QVERIFY(r.Artist.blank());
    QCOMPARE(std::string(r.Category.trimmed()), std::string("grey"));
    QCOMPARE(r.Value, 999.5);
    // Two data fields went to NOTES: field 3's text comes first, then field 6's, with CR LF
    // between them.
    QCOMPARE(std::string(r.Notes.trimmed_right()), std::string("Acme\r\nspare, boxed"));
  }

  // A column of 0-5 stars is proposed doubled; the box turns the scale off and on.
  void aStarRatingIsProposedDoubledAndTheScaleCanBeTurnedOff() {
    Fixture f({"old 1", "old 2"});
    // The rating column holds 5, 3.5 and a blank, all within 0 to 5, and so is taken as stars.
    // "Owned Copies" is 0 throughout. The literal is split before the `e`, which would otherwise
    // be read as part of the hex escape.
    AsciiForm& w = f.open("Title,My Rating,Owned Copies,Ann\xC3\xA9"
                          "e\r\nDune,5,0,1965\r\nEmma,3.5,0,1815\r\nUlysses,,0,\r\n");
    QVERIFY(w.rating_scale_check_->isHidden());
    w.header_check_->setChecked(true);
    // The all-zero copies are not proposed: the blank record's 1 stays.
    QCOMPARE(Texts(w.match_list_), (QStringList{" 1 > TITLE", " 2 > PERSONAL RATING*2"}));
    // The scale box appears along with the proposed rating match; before that there is no rating
    // for it to act on.
    QVERIFY(!w.rating_scale_check_->isHidden());
    QVERIFY(w.rating_scale_check_->isChecked());
    QCOMPARE(w.rating_scale_check_->text(), QString::fromUtf8("Ratings 0\u20135 doubled (*2)"));
    w.rating_scale_check_->setChecked(false);
    QCOMPARE(Texts(w.match_list_), (QStringList{" 1 > TITLE", " 2 > PERSONAL RATING"}));
    w.rating_scale_check_->setChecked(true);
    QCOMPARE(Texts(w.match_list_), (QStringList{" 1 > TITLE", " 2 > PERSONAL RATING*2"}));
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    QVERIFY(w.imported());
    QVERIFY2(w.report().find("Ratings 0\u20135 doubled.") != std::string::npos, w.report().c_str());
    // In UTF-8, as the prompts take it.
    QVERIFY2(w.report().find("Not imported (no match): \"Owned Copies\", \"Ann\xC3\xA9"
                             "e\".") != std::string::npos,
             w.report().c_str());
    std::vector<int> ratings, quantities;
    ItemRecord r;
    for (int32_t n = 1; n <= f.library.record_count(); ++n) {
      QCOMPARE(f.library.ReadRecord(n, r), ReadResult::Ok);
      ratings.push_back(r.Personal_Rating);
      quantities.push_back(r.Qty_in_Set);
    }
    // Doubled, 5 gives 10 and 3.5 gives 7; the blank gives 0. The quantities stay at 1 because
    // their column was not matched.
    QCOMPARE(ratings, (std::vector<int>{10, 7, 0}));
    QCOMPARE(quantities, (std::vector<int>{1, 1, 1}));
  }

  // Field names below a title block and a blank line: the menu command's check
  // reads the file from them, the window shows their line and the user may
  // name another.
  void fieldNamesBelowABlankLineAreFoundAndTheLineCanBeChanged() {
    Fixture f({"old 1", "old 2"});
    WriteBytes(f.csv, "Date,Name,Tags,URL\r\n2026-03-01,Films of 1999,,https://example.test/l/1\r\n\r\n"
                      "Position,Name,Year,URL\r\n1,The Matrix,1999,https://example.test/f/1\r\n"
                      "2,Magnolia,1999,https://example.test/f/2\r\n");
    f.prompts.expect_message(kImportOverwriteText, Answer::Yes);
    // The check reads the file into `f.file` and sets its first line, which `Fixture::open` does
    // not do. The window is therefore built by hand below.
    QCOMPARE(OpenCsvForImport(f.csv, f.library, f.prompts, f.file), CsvOpenOutcome::Ready);
    f.prompts.verify();
    QCOMPARE(f.file.first_line(), int64_t{4});
    f.window = std::make_unique<AsciiForm>(f.services, f.csv, f.file);
    AsciiForm& w = *f.window;
    w.show();
    QVERIFY(w.header_check_->isChecked());
    QCOMPARE(w.header_line_box_->value(), 4);
    QCOMPARE(Texts(w.match_list_), (QStringList{" 2 > TITLE", " 3 > DATED"}));
    QCOMPARE(Texts(w.field_list_), (QStringList{" 1 > Position", " 4 > URL"}));
    // Back to line 1: its names propose, and the lines below are its records.
    w.header_line_box_->setValue(1);
    // `setValue` does not emit `editingFinished`; Qt emits it on Enter or when the box loses
    // focus. The test sends it to stand for the user leaving the box.
    emit w.header_line_box_->editingFinished();
    QCOMPARE(Texts(w.field_list_), (QStringList{" 1 > Date", " 4 > URL"}));
    QCOMPARE(Texts(w.match_list_), (QStringList{" 2 > TITLE", " 3 > CATEGORY"}));
    w.header_line_box_->setValue(4);
    emit w.header_line_box_->editingFinished();
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    QVERIFY(w.imported());
    QCOMPARE(f.titles(), (std::vector<std::string>{"The Matrix", "Magnolia"}));
  }

  // The program's own export names its seventeen fields: every one is
  // proposed, the loan fields included, and listed among the ZOR fields.
  void theProgramsOwnExportProposesEveryFieldTheLoansIncluded() {
    Fixture f({"old 1", "old 2"});
    AsciiForm& w = f.open("\xEF\xBB\xBFTitle,Artist,Category,Catalog_Number,Media_Type,Rated,Personal_Rating,"
                          "On_Loan_To,Loaned_On,Last_Loaned_To,Date_Last_Borrowed,Times_Borrowed,Value,Qty_in_Set,"
                          "Dated,Location,Notes\r\n"
                          "\"Dune\",\"\",\"\",\"\",\"\",\"\",4,\"Ann\",\"01-02-2026\",\"Bob\",\"11-12-2025\",3,2.5,0,"
                          "\"\",\"  Shelf 2\",\"\"\r\n");
    // The loan fields are listed as soon as the file is opened, before the box is ticked.
    QVERIFY(Texts(w.record_field_list_).contains("ON LOAN TO"));
    w.header_check_->setChecked(true);
    // The twelve usual fields and five for loans: On_Loan_To, Loaned_On, Last_Loaned_To,
    // Date_Last_Borrowed and Times_Borrowed.
    QCOMPARE(w.match_list_->count(), 17);
    QCOMPARE(w.record_field_list_->count(), 1);  // NOTES stays
    QVERIFY(w.rating_scale_check_->isHidden());
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    QVERIFY(w.imported());
    ItemRecord r;
    QCOMPARE(f.library.ReadRecord(1, r), ReadResult::Ok);
    // The rating stays 4 although it lies within 0 to 5: in the program's own export it is not
    // taken for stars, and so is not doubled.
    QCOMPARE(r.Personal_Rating, int16_t{4});
    QCOMPARE(std::string(r.On_Loan_To.trimmed()), std::string("Ann"));
    QCOMPARE(std::string(r.Loaned_On.trimmed()), std::string("01-02-2026"));
    QCOMPARE(std::string(r.Last_Loaned_To.trimmed()), std::string("Bob"));
    QCOMPARE(std::string(r.Date_Last_Borrowed.trimmed()), std::string("11-12-2025"));
    QCOMPARE(r.Times_Borrowed, 3);
    // The quantity 0 is stored as it stands, whereas an all-zero column in the star rating test is
    // not even proposed.
    QCOMPARE(r.Qty_in_Set, int16_t{0});
    // Trimmed on the right alone, because the two leading spaces of the location must survive the
    // import.
    QCOMPARE(std::string(r.Location.trimmed_right()), std::string("  Shelf 2"));
  }

  // With the box unticked line 1 is a record and its names route nothing.
  void untickedTheNamesAreARecord() {
    Fixture f({"old 1", "old 2"});
    AsciiForm& w = f.open("Title,Artist\r\nHelp!,Beatles\r\n");
    QCOMPARE(w.match_list_->count(), 0);
    // Column 2 goes to TITLE against its name, so the titles below show that the match decides the
    // route and the name does not.
    Match(w, " 2 > Artist", "TITLE");
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    QVERIFY(w.imported());
    QCOMPARE(f.titles(), (std::vector<std::string>{"Artist", "Beatles"}));
    ItemRecord r;
    QCOMPARE(f.library.ReadRecord(1, r), ReadResult::Ok);
    QVERIFY(r.Artist.blank());
  }

  void unmappableCharactersAreAskedAboutFirst() {
    Fixture f({"old 1", "old 2"});
    AsciiForm& w = f.open("\xE4\xB8\xAD"
                          "a,b\r\n");
    // The first character has no 8-bit form, so the list shows `?a`. It is the one character the
    // question counts.
    Match(w, " 1 > ?a", "TITLE");
    f.prompts.expect_message(CsvUnmappableQuestion(1), Answer::No);
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    f.prompts.verify();
    QCOMPARE(f.prompts.messages().back().buttons, Buttons::YesNoDefaultNo);
    QVERIFY(!w.imported());
    QVERIFY(w.isVisible());  // the user may choose another encoding and try again
    QCOMPARE(ReadBytes(f.path), f.before);
    // Read as Windows-1252, the three bytes are three characters that can be stored, so the
    // question does not arise. The line still has two data fields, and the match to TITLE holds
    // without being made again.
    w.encoding_box_->setCurrentIndex(0);
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    QVERIFY(w.imported());
    QCOMPARE(f.titles(), (std::vector<std::string>{"\xE4\xB8\xAD"
                                                   "a"}));
  }

  void aFailedImportTellsWhyAndKeepsTheLibrary() {
    Fixture f({"old 1", "old 2"});
    AsciiForm& w = f.open("a,b\r\n");
    Match(w, " 1 > a", "TITLE");
    // Declared after the fixture and alive to the end of the test, so the second opening is in
    // force when IMPORT is clicked.
    Library other;  // another station opens the library meanwhile
    QVERIFY(other.OpenLibraryFile(f.path));
    f.prompts.expect_message(kImportNeedsLibraryAlone);
    QTest::mouseClick(w.import_button_, Qt::LeftButton);
    f.prompts.verify();
    QCOMPARE(f.prompts.messages().back().icon, Icon::Stop);
    QVERIFY(!w.imported());
    QCOMPARE(ReadBytes(f.path), f.before);
  }

  // The File menu item: the dialog, the checks, the warning, the window, and
  // afterwards record 1 of the new library with the record list forgotten.
  void theMenuItemImportsIntoTheShownLibrary() {
    Fixture f({"old 1", "old 2", "old 3"});
    WriteBytes(f.csv, "Blue Moon,x\r\nHelp!,y\r\n");
    MainWindow main(f.services);
    main.initMainWindow();
    main.commands().ChooseStartMode();
    // Away from record 1, so the counter shows later whether a command moved the current record.
    f.library.CurrentRecord = 3;
    main.commands().ShowCurrentRecord();
    // Makes the RTLButton visible; below, its visibility tells whether the record list is still
    // remembered.
    main.commands().MarkListExists();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* rtl = main.findChild<QPushButton*>("RTLButton");
    auto* counter = main.findChild<QLabel*>("RNlabel");
    QVERIFY(rtl && counter && rtl->isVisible());
    f.before = ReadBytes(f.path);  // with this station's edit lock

    // Refused files and No at the warning leave everything as it was.
    f.prompts.expect_file_dialog("");
    main.items().import_ascii->trigger();
    f.prompts.expect_file_dialog(f.dir.file("list.dat")).expect_message(kCsvNotCsvNameText);
    main.items().import_ascii->trigger();
    f.prompts.expect_file_dialog(f.csv).expect_message(kImportOverwriteText, Answer::No);
    main.items().import_ascii->trigger();
    f.prompts.verify();
    QCOMPARE(f.prompts.file_requests().back().title, std::string("import ASCII (comma delimited)"));
    QCOMPARE(f.prompts.file_requests().back().filter, std::string("ASCII files|*.TXT;*.CSV;*.txt;*.csv"));
    QVERIFY(rtl->isVisible());
    QCOMPARE(ReadBytes(f.path), f.before);

    // CANCEL in the window: the list is forgotten, the library kept.
    f.prompts.expect_file_dialog(f.csv).expect_message(kImportOverwriteText, Answer::Yes);
    // `trigger()` does not return until the match window is closed, so the click is queued
    // beforehand. The zero timer fires inside the modal window's event loop.
    QTimer::singleShot(0, [] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || w->objectName() != "AsciiForm") return QTest::qFail("no match window", __FILE__, __LINE__);
      QTest::mouseClick(static_cast<AsciiForm*>(w)->quit_button_, Qt::LeftButton);
    });
    main.items().import_ascii->trigger();
    f.prompts.verify();
    // Answering Yes is enough to forget the list, even though CANCEL follows; the library and the
    // current record stay as they were.
    QVERIFY(!rtl->isVisible());
    QCOMPARE(ReadBytes(f.path), f.before);
    QCOMPARE(counter->text(), QString("Record  3 of  3"));

    // Scripted in the order they come up: file dialog, overwrite question, report. Just the start
    // of the report is given, as its record count is checked through the counter and the titles.
    f.prompts.expect_file_dialog(f.csv)
        .expect_message(kImportOverwriteText, Answer::Yes)
        .expect_message_starting("IMPORT Complete");
    QTimer::singleShot(0, [] {
      auto* w = qobject_cast<AsciiForm*>(QApplication::activeModalWidget());
      if (!w) return QTest::qFail("no match window", __FILE__, __LINE__);
      Match(*w, " 1 > Blue Moon", "TITLE");
      QTest::mouseClick(w->import_button_, Qt::LeftButton);
    });
    main.items().import_ascii->trigger();
    f.prompts.verify();
    // It was at record 3 of 3, so both numbers show that the window moved to the new library.
    QCOMPARE(counter->text(), QString("Record  1 of  2"));
    QCOMPARE(main.findChild<QLineEdit*>("TitleBox")->text(), QString("Blue Moon"));
    QCOMPARE(f.titles(), (std::vector<std::string>{"Blue Moon", "Help!"}));

    // In View mode the item does nothing at all (no dialog is asked for).
    main.commands().ViewModeCommand();
    main.items().import_ascii->trigger();
    QCOMPARE(f.titles(), (std::vector<std::string>{"Blue Moon", "Help!"}));
  }
};

// Supplies `main` with a `QApplication` and runs the slots. The moc output is included after it
// because the `Q_OBJECT` class is defined in this source file and not in a header.
QTEST_MAIN(AsciiImportWindowTest)
#include "ascii_import_window_test.moc"
