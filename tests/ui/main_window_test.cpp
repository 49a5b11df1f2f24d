// The main window on the offscreen platform: its states in both modes,
// navigation, the index bar, Go To, editing, the criteria panel and the checks
// of the toolbar buttons. Dialogs are answered through the scripted prompts.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <unistd.h>
#include <memory>

#include "app/startup.h"
#include "lists/list_window.h"
#include "mainwin/index_bar.h"
#include "mainwin/main_window.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"
#include "storage/master_password.h"
#include "storage/pick_lists.h"
#include "support/temp_dir.h"
#include "ui/ui_support.h"

using namespace vantrel;
using namespace vantrel::testing;

class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<Library> library;
  std::unique_ptr<Settings> settings;
  std::unique_ptr<ScriptedPrompts> prompts;
  std::unique_ptr<BusyProgress> progress;
  FixedDrives drives;
  FixedClock clock{{1995, 10, 25}};
  PickLists pick_lists;
  RecordList record_list;
  std::unique_ptr<TooltipSwitch> tooltips;
  std::unique_ptr<Services> services;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<ListWindow> list;

  void open(int records, bool view_only = false,
            const std::vector<std::string>& media = {"Book", "Audio CD", "audio tape"},
            const std::vector<std::string>& categories = {"MUSIC - Jazz", "BOOK - Fiction"}) {
    std::vector<std::string> titles;
    for (int i = 1; i <= records; ++i) titles.push_back("Item " + std::to_string(i));
    WriteLibrary(dir->file("lib.ZOR"), titles);
    QVERIFY(library->OpenLibraryFile(dir->file("lib.ZOR")));
    pick_lists = MakePickLists(media, categories);
    record_list = RecordList();
    tooltips = std::make_unique<TooltipSwitch>();
    services = std::make_unique<Services>(Services{*library, *settings, pick_lists, record_list, *prompts, *progress,
                                                   drives, clock, *tooltips, dir->path()});
    window = std::make_unique<MainWindow>(*services);
    list = std::make_unique<ListWindow>(*services);
    window->setListWindow(list.get());
    if (view_only) settings->NetworkMode = settings->PasswordForEdit = true;
    window->InitMainWindow();
    window->commands().ChooseStartMode();
    window->commands().ShowCurrentRecord();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  template <typename T>
  T* find(const char* name) {
    T* w = window->findChild<T*>(name);
    if (!w) qFatal("no control %s", name);
    return w;
  }
  QString counter() { return find<QLabel>("RNlabel")->text(); }
  QString title(int n) {
    ItemRecord r;
    if (library->ReadRecord(n, r) != ReadResult::Ok) return QString("(record %1 unreadable)").arg(n);
    return QString::fromStdString(std::string(r.Title.trimmed()));
  }
  void trigger(const char* name) { window->action(name)->trigger(); }

 private slots:
  void init() {
    dir = std::make_unique<TempDir>();
    library = std::make_unique<Library>();
    settings = std::make_unique<Settings>();
    prompts = std::make_unique<ScriptedPrompts>(QtFail);
    progress = std::make_unique<BusyProgress>();
    drives = FixedDrives();
  }
  void cleanup() {
    if (window) window->hide();
    list.reset();
    window.reset();
    prompts->verify();
  }

  void editModeShowsEveryCommand() {
    open(3);
    QCOMPARE(window->windowTitle(), QString("Vantrel"));
    QCOMPARE(counter(), QString("Record  1 of  3"));
    QVERIFY(!find<QLabel>("TopPanel")->isVisible());
    QVERIFY(find<QToolButton>("LoanOutButton")->isVisible());
    for (const char* name : {"tbar", "eabar", "ekbar", "ecopybar", "eebar", "eubar", "ewbar", "fnbar", "febar",
                             "fibar", "eobar", "erbar", "tlbar", "nvbar"})
      QVERIFY2(window->action(name)->isEnabled(), name);
    for (const char* name : {"epastebar", "epasteoverbar", "nebar"}) QVERIFY2(!window->action(name)->isEnabled(), name);
    QVERIFY(!window->action("nbar")->isVisible()) ;  // network mode is off
    QCOMPARE(window->action("fembar")->text(), QString("Microsoft") + QChar(0xAE) + " Access (v2.0)");
    QCOMPARE(find<QLabel>("TitleLabel")->text(), QString("TITLE:"));
    QCOMPARE(find<QLabel>("ValueLabel")->text(), QString("VALUE $:"));
    QVERIFY(!find<QPushButton>("RTLButton")->isVisible());
    // The media types are kept in case-insensitive order.
    auto* mt = find<QComboBox>("MTCombo");
    QCOMPARE(mt->itemText(0), QString("Audio CD"));
    QCOMPARE(mt->itemText(1), QString("audio tape"));
    QCOMPARE(mt->itemText(2), QString("Book"));
    QCOMPARE(find<QComboBox>("RatingBox")->itemText(0), QString("10"));
    QCOMPARE(find<QComboBox>("SearchBox")->count(), 15);
    QCOMPARE(find<QComboBox>("SearchBox")->itemText(2), QString(" Title"));
  }

  void viewModeCoversTheToolbar() {
    open(2, /*view_only=*/true);
    auto* banner = find<QLabel>("TopPanel");
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->text(), QString("VIEW    MODE"));
    // Go To and Exit stay above the banner; the others lie behind it.
    const QObjectList& order = banner->parentWidget()->children();
    auto z = [&](const char* name) { return order.indexOf(find<QWidget>(name)); };
    QVERIFY(z("GotoButton") > z("TopPanel"));
    QVERIFY(z("QuitButton") > z("TopPanel"));
    QVERIFY(z("AddRecordButton") < z("TopPanel"));
    for (const char* name : {"tbar", "eabar", "ekbar", "ecopybar", "eebar", "eubar", "ewbar", "fnbar", "fmbar",
                             "fcbar", "febar", "fibar", "tlbar", "eobar", "erbar", "nvbar"})
      QVERIFY2(!window->action(name)->isEnabled(), name);
    QVERIFY(!find<QToolButton>("LoanOutButton")->isVisible());
    QVERIFY(window->action("nbar")->isVisible());
    // Typing in view mode is never stored.
    find<QLineEdit>("TitleBox")->setText("typed");
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(title(1), QString("Item 1"));
  }

  // View mode's menu states hold through whatever disables the window meanwhile (a
  // list build, a busy command), whether the station started in View mode or chose it.
  void viewModeMenusStayDisabled() {
    for (bool chosen : {false, true}) {
      settings = std::make_unique<Settings>();
      settings->NetworkMode = true;
      open(2, /*view_only=*/!chosen);
      if (chosen) trigger("nvbar");
      QVERIFY(!library->EditMode);
      auto check = [&](const char* when) {
        for (const char* name : {"tbar", "ewbar", "fibar", "febar", "ewmbar", "ewcbar", "ewlbar"}) {
          const QString what = QString("%1 %2 (%3)").arg(name, when, chosen ? "chosen" : "at start");
          QVERIFY2(!window->action(name)->isEnabled(), qPrintable(what));
          if (QMenu* m = window->menu(name)) QVERIFY2(!m->isEnabled(), qPrintable(what));
        }
      };
      check("when shown");
      trigger("rabar");
      QVERIFY(list->isVisible());
      QTest::mouseClick(list->findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
      QVERIFY(window->isVisible());
      check("after a list build");
      {
        BusyScope busy(window.get());
        progress->begin("Working...");
        progress->end();
      }
      check("after a busy command");

      // The speed options cannot be switched from View mode, even by their items.
      const Settings before = *settings;
      for (const char* name : {"ewmbar", "ewcbar", "ewlbar"}) window->action(name)->trigger();
      QVERIFY(*settings == before);
      QCOMPARE(window->action("ewmbar")->isChecked(), before.ReuseMediaType);

      // Edit mode gives them back.
      if (!chosen) prompts->expect_input(kPasswordPrompt, "");  // no master password yet
      trigger("nebar");
      QVERIFY(library->EditMode);
      for (const char* name : {"tbar", "ewbar", "fibar", "febar", "ewmbar"}) {
        QVERIFY2(window->action(name)->isEnabled(), name);
        if (QMenu* m = window->menu(name)) QVERIFY2(m->isEnabled(), name);
      }
      window->action("ewmbar")->trigger();
      QCOMPARE(settings->ReuseMediaType, !before.ReuseMediaType);
      cleanup();
      init();
    }
  }

  // View mode takes no typing (it would be dropped without a word); the text stays
  // selectable. Edit mode makes the boxes editable again.
  void viewModeFieldsAreReadOnly() {
    settings->NetworkMode = true;
    open(2);
    const char* boxes[] = {"MTCombo",  "CatalogNumberBox", "CategoryBox", "TitleBox",    "ArtistBox", "RatedBox",
                           "RatingBox", "QuantityInSetBox", "ValueBox",   "DatedBox", "LocationBox", "NotesBox"};
    auto read_only = [&](const char* name) {
      QWidget* w = find<QWidget>(name);
      if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit()->isReadOnly();
      if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
      return qobject_cast<QPlainTextEdit*>(w)->isReadOnly();
    };
    for (const char* name : boxes) QVERIFY2(!read_only(name), name);
    find<QComboBox>("RatingBox")->setEditText("5");
    trigger("nvbar");
    for (const char* name : boxes) QVERIFY2(read_only(name), name);
    // They look it: the window's background, not a field's white.
    auto looks_read_only = [&](const char* name) {
      const QPalette& p = find<QWidget>(name)->palette();
      return p.color(QPalette::Base) == p.color(QPalette::Window);
    };
    for (const char* name : boxes) QVERIFY2(looks_read_only(name), name);
    auto* title_box = find<QLineEdit>("TitleBox");
    QTest::keyClicks(title_box, "typed");
    QCOMPARE(title_box->text(), QString("Item 1"));
    auto* rating = find<QComboBox>("RatingBox");
    const QString shown = rating->currentText();
    for (auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown})  // no list entry replaces the text either
      QTest::keyClick(rating, key);
    QCOMPARE(rating->currentText(), shown);
    QVERIFY(find<QLabel>("LastLoanedToBox")->textInteractionFlags() & Qt::TextSelectableByMouse);
    trigger("nebar");
    for (const char* name : boxes) QVERIFY2(!read_only(name), name);
    for (const char* name : boxes) QVERIFY2(!looks_read_only(name), name);
    QTest::keyClicks(title_box, "!");
    QCOMPARE(title_box->text(), QString("!Item 1"));
  }

  // Buttons never move under the mouse: the rows hidden for a record in stock or in
  // View mode keep their space.
  void panelsKeepTheirPlace() {
    settings->NetworkMode = true;
    open(2);
    ItemRecord second;
    QCOMPARE(library->ReadRecord(2, second), ReadResult::Ok);
    second.On_Loan_To.set("Ann");
    QVERIFY(library->WriteRecord(2, second));
    auto place = [&](const char* name) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QWidget* w = find<QWidget>(name);
      return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    };
    const char* watched[] = {"LoanOutButton", "ReceiveBackButton", "SearchButton", "TimesBorrowedBox"};
    std::vector<QRect> in_stock;
    for (const char* name : watched) in_stock.push_back(place(name));
    find<QPushButton>("NextRecordButton")->click();
    QVERIFY(find<QLabel>("LoanedOnBox")->isVisible());
    for (size_t i = 0; i < std::size(watched); ++i) QCOMPARE(place(watched[i]), in_stock[i]);
    trigger("nvbar");
    QVERIFY(!find<QToolButton>("LoanOutButton")->isVisible());
    for (size_t i = 2; i < std::size(watched); ++i) QCOMPARE(place(watched[i]), in_stock[i]);  // after the hidden two
  }

  // A garbled pick-list line (one of thousands of characters) does not make the
  // window wider than the screen.
  void longPickListEntryStaysWithinTheScreen() {
    open(1, false, {"Book", std::string(3000, 'M')}, {std::string(3000, 'C')});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(window->frameGeometry().width() <= screen.width(), qPrintable(QString::number(window->width())));
    QVERIFY(window->frameGeometry().height() <= screen.height());
  }

  void viewModeMayLendKeepsLoanCommands() {
    settings->ViewModeMayLend = true;
    open(1, true);
    QVERIFY(find<QToolButton>("LoanOutButton")->isVisible());
    QVERIFY(window->action("eobar")->isEnabled());
    QVERIFY(window->action("erbar")->isEnabled());
  }

  void navigationAndIndexBar() {
    open(10);
    find<QPushButton>("PreviousRecordButton")->click();
    QCOMPARE(counter(), QString("Record  10 of  10"));
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(counter(), QString("Record  1 of  10"));
    auto* bar = find<IndexBar>("RecordNumberBox");
    QLabel* label = bar->label();
    struct {
      double fraction;
      const char* text;
    } cases[] = {{0.0, "Record  1 of  10"}, {0.10, "Record  1 of  10"}, {0.20, "Record  2 of  10"},
                 {0.25, "Record  3 of  10"}, {0.999, "Record  10 of  10"}};
    for (auto& c : cases) {
      QPoint at(label->x() + int(c.fraction * label->width()), label->y() + label->height() / 2);
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
      QCOMPARE(counter(), QString(c.text));
    }
    QCOMPARE(bar->percent(), 100);
    find<QPushButton>("BeginningOfRecordsButton")->click();
    QCOMPARE(bar->percent(), 10);
  }

  void goToAnswers() {
    open(12);
    struct {
      const char* answer;
      const char* shown;
    } cases[] = {{"12abc", "Record  12 of  12"}, {"2.6", "Record  3 of  12"}, {"", "Record  3 of  12"},
                 {"99", "Record  3 of  12"}};
    for (auto& c : cases) {
      prompts->expect_input(kGoToPrompt, c.answer);
      find<QToolButton>("GotoButton")->click();
      QCOMPARE(counter(), QString(c.shown));
    }
  }

  void editsAreStoredOrDropped() {
    open(3);
    auto* titleBox = find<QLineEdit>("TitleBox");
    titleBox->setText("Changed");
    find<QToolButton>("UndoButton")->click();
    QCOMPARE(titleBox->text(), QString("Item 1"));
    titleBox->setText("Changed");
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(title(1), QString("Changed"));
    titleBox->setText("Lost");
    find<QPushButton>("EndOfRecordsButton")->click();
    QCOMPARE(title(2), QString("Item 2"));
  }

  void enterMovesFocusInFieldOrder() {
    open(1);
    const char* order[] = {"MTCombo",          "CatalogNumberBox", "CategoryBox", "TitleBox",
                           "ArtistBox",        "RatedBox",         "RatingBox",   "QuantityInSetBox",
                           "ValueBox",         "DatedBox",         "LocationBox", "NotesBox"};
    for (int i = 0; i + 1 < 12; ++i) {
      QWidget* w = find<QWidget>(order[i]);
      QTest::keyClick(w, Qt::Key_Return);
      QCOMPARE(window->focusWidget() ? window->focusWidget()->objectName() : QString(), QString(order[i + 1]));
    }
    auto* notes = find<QPlainTextEdit>("NotesBox");
    QTest::keyClicks(notes, "a");
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, "b");
    QCOMPARE(notes->toPlainText(), QString("a\nb"));
  }

  void menuShortcutWinsInTextField() {
    open(1);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* titleBox = find<QLineEdit>("TitleBox");
    titleBox->setFocus();
    titleBox->setText("first");
    QTest::keyClick(titleBox, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(library->record_count(), 2);
    QCOMPARE(title(1), QString("first"));
    QCOMPARE(counter(), QString("Record  2 of  2"));
  }

  void addWithSpeedOptions() {
    open(1);
    find<QComboBox>("MTCombo")->setEditText("Book");
    find<QLineEdit>("LocationBox")->setText("Shelf");
    window->action("ewlbar")->trigger();  // location on
    QVERIFY(window->action("ewlbar")->isChecked());
    QVERIFY(settings->ReuseLocation);
    find<QToolButton>("AddRecordButton")->click();
    QCOMPARE(find<QComboBox>("MTCombo")->currentText(), QString("Book"));
    QCOMPARE(find<QLineEdit>("LocationBox")->text(), QString("Shelf"));
    QCOMPARE(window->focusWidget()->objectName(), QString("MTCombo"));
  }

  void deleteAndPaste() {
    open(3);
    prompts->expect_message(kDeleteQuestion, Answer::Yes);
    find<QToolButton>("KillRecordButton")->click();
    QCOMPARE(counter(), QString("Record  1 of  2"));
    QCOMPARE(find<QLineEdit>("TitleBox")->text(), QString("Item 2"));
    QVERIFY(window->isEnabled());
    trigger("ecopybar");
    QVERIFY(window->action("epastebar")->isEnabled());
    QVERIFY(window->action("epasteoverbar")->isEnabled());
    trigger("epastebar");
    QCOMPARE(counter(), QString("Record  3 of  3"));
    QCOMPARE(title(3), QString("Item 2"));
    trigger("nvbar");
    trigger("nebar");
    QVERIFY(!window->action("epastebar")->isEnabled());
  }

  void modesAndPassword() {
    settings->NetworkMode = true;
    settings->PasswordForEdit = true;
    QVERIFY(SetMasterPassword(*settings, "Open Sesame"));
    open(1);
    QVERIFY(!library->EditMode);
    emit window->menu("nbar")->aboutToShow();
    QVERIFY(window->action("nebar")->isEnabled());
    prompts->expect_input(kPasswordPrompt, "nope").expect_message(kWrongEditPassword);
    trigger("nebar");
    QVERIFY(!library->EditMode);
    prompts->expect_input(kPasswordPrompt, "open sesame");
    trigger("nebar");
    QVERIFY(library->EditMode);
    QVERIFY(!find<QLabel>("TopPanel")->isVisible());
    emit window->menu("nbar")->aboutToShow();
    QVERIFY(!window->action("nebar")->isEnabled());
    find<QLineEdit>("TitleBox")->setText("stored by view mode");
    trigger("nvbar");
    QCOMPARE(title(1), QString("stored by view mode"));
    ItemRecord first;
    QCOMPARE(library->ReadRecord(1, first), ReadResult::Ok);
    QCOMPARE(first.EditLock, kFalse);
  }

  void criteriaPanel() {
    open(2);
    auto* search = find<QComboBox>("SearchBox");
    auto* frame = find<QFrame>("LockFrame");
    QVERIFY(!frame->isVisible());
    QCOMPARE(find<QPushButton>("SearchButton")->text(), QString("LIST ALL RECORDS"));
    window->SetSearchBy(13);
    QVERIFY(frame->isVisible());
    QCOMPARE(find<QComboBox>("LockOnBox")->currentText(), QString("10"));
    QCOMPARE(find<QComboBox>("LockTypeBox")->currentIndex(), 0);
    QCOMPARE(find<QPushButton>("NextRecordButton")->text(), QString("NEXT LOCK"));
    QCOMPARE(find<QPushButton>("PreviousRecordButton")->text(), QString("PREV LOCK"));
    QCOMPARE(find<QPushButton>("SearchButton")->text(), QString("LIST RECORDS THAT MATCH CRITERIA"));
    window->SetSearchBy(7);
    QCOMPARE(find<QComboBox>("LockOnBox")->currentText(), QString("ANYONE"));
    window->SetSearchBy(4);
    QCOMPARE(find<QComboBox>("LockOnBox")->count(), 51);
    QCOMPARE(find<QComboBox>("LockOnBox")->itemText(0), QString("1995"));
    find<QPushButton>("ResetButton")->click();
    QCOMPARE(search->currentIndex(), 0);
    QVERIFY(!frame->isVisible());
    QCOMPARE(find<QPushButton>("NextRecordButton")->text(), QString("NEXT"));
  }

  // A preset Lock On text is selected when Search By hands the focus over, so
  // typing replaces it.
  void typingReplacesThePresetLockOn() {
    open(2);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* search = find<QComboBox>("SearchBox");
    auto* lock_on = find<QComboBox>("LockOnBox");
    struct {
      SearchBy search_by;
      const char* typed;
    } cases[] = {{SearchBy::PersonalRating, "1"}, {SearchBy::ItemsOnLoan, "Ann"}};
    for (auto& c : cases) {
      search->setCurrentIndex(EntryIndex(c.search_by));
      emit search->activated(EntryIndex(c.search_by));
      QTest::keyClicks(lock_on, c.typed);
      QCOMPARE(lock_on->currentText(), QString(c.typed));
    }
  }

  void hiddenRatingIsNotAValidChoice() {
    settings->HidePersonalRatingField = true;
    open(1);
    QCOMPARE(find<QComboBox>("SearchBox")->itemText(13), QString("-- N/A --"));
    QVERIFY(!window->action("rqpbar")->isVisible());
    QVERIFY(!find<QComboBox>("RatingBox")->isVisible());
    prompts->expect_message("Not A Valid Choice");
    window->SetSearchBy(13);
    QCOMPARE(find<QComboBox>("SearchBox")->currentIndex(), 0);
  }

  void criterionNextStopsWithMessage() {
    open(3);
    window->SetSearchBy(2);
    find<QComboBox>("LockOnBox")->setEditText("item 2");
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(counter(), QString("Record  2 of  3"));
    prompts->expect_message("NO records meet the search criteria in that direction...  Try the PREVIOUS button...");
    find<QPushButton>("NextRecordButton")->click();
    QCOMPARE(counter(), QString("Record  2 of  3"));
    QCOMPARE(prompts->messages().back().icon, Icon::Stop);
  }

  void listHandOver() {
    open(4);
    for (int n : {2, 4}) {
      ItemRecord r;
      QCOMPARE(library->ReadRecord(n, r), ReadResult::Ok);
      r.On_Loan_To.set("Ann");
      QVERIFY(library->WriteRecord(n, r));
    }
    auto* search = find<QComboBox>("SearchBox");
    auto* lock_on = find<QComboBox>("LockOnBox");
    auto* entries = list->findChild<QListView*>("ListBox");

    // Items ON LOAN: the criteria are set, the list window takes the main window's place.
    trigger("rqlbar");
    QVERIFY(list->isVisible());
    QVERIFY(!window->isVisible());
    QCOMPARE(list->windowTitle(), QString(" 2  of  4  Records Listed"));
    QCOMPARE(search->currentIndex(), 7);
    QCOMPARE(lock_on->currentText(), QString("ANYONE"));

    // Double-click views the entry; the criteria stay, so PREV LOCK finds the other loan.
    const QPoint second = entries->visualRect(entries->model()->index(1, 0)).center();
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(window->isVisible());
    QVERIFY(!list->isVisible());
    QCOMPARE(counter(), QString("Record  4 of  4"));
    QVERIFY(find<QPushButton>("RTLButton")->isVisible());
    QCOMPARE(search->currentIndex(), 7);
    find<QPushButton>("PreviousRecordButton")->click();
    QCOMPARE(counter(), QString("Record  2 of  4"));

    // RETURN TO EXISTING LIST shows the list as it was left (what was typed is stored
    // first); with ResetOnListReturn EXIT comes back without criteria.
    find<QLineEdit>("TitleBox")->setText("typed before the list");
    find<QPushButton>("RTLButton")->click();
    QCOMPARE(title(2), QString("typed before the list"));
    QVERIFY(list->isVisible());
    QCOMPARE(entries->model()->rowCount(), 2);
    settings->ResetOnListReturn = true;
    QTest::mouseClick(list->findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QCOMPARE(counter(), QString("Record  2 of  4"));
    QCOMPARE(search->currentIndex(), 0);
    QCOMPARE(find<QPushButton>("SearchButton")->text(), QString("LIST ALL RECORDS"));

    // Enter in the Lock On box is the list button (keys reach the combo box itself).
    window->SetSearchBy(2);
    QTest::keyClicks(lock_on, "item 3");
    QTest::keyClick(lock_on, Qt::Key_Return);
    QVERIFY(list->isVisible());
    QCOMPARE(list->windowTitle(), QString(" 1  of  4  Records Listed"));
    QTest::mouseClick(list->findChild<QToolButton*>("QuitButton"), Qt::LeftButton);
  }

  // With the shipped pick lists, no entry completes what is typed: "CD" stays "CD",
  // "1" stays 1, in the record fields and in Lock On.
  void typedTextIsWhatIsStored() {
    open(2, false, DefaultMediaTypes(), DefaultCategories());
    // A line edit completes only while it has the focus, as it has when typed in.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    struct {
      const char* box;
      const char* typed;
    } fields[] = {{"MTCombo", "CD"}, {"CategoryBox", "BOOK"}, {"RatedBox", "N"}, {"RatingBox", "1"}};
    for (auto& f : fields) {
      auto* box = find<QComboBox>(f.box);
      box->setFocus();
      box->lineEdit()->clear();
      QTest::keyClicks(box, f.typed);
      QTest::keyClick(box, Qt::Key_Return);
      QCOMPARE(box->currentText(), QString(f.typed));
    }
    find<QPushButton>("NextRecordButton")->click();
    ItemRecord r;
    QCOMPARE(library->ReadRecord(1, r), ReadResult::Ok);
    QCOMPARE(QString::fromStdString(std::string(r.Media_Type.trimmed())), QString("CD"));
    QCOMPARE(QString::fromStdString(std::string(r.Category.trimmed())), QString("BOOK"));
    QCOMPARE(QString::fromStdString(std::string(r.Rated.trimmed())), QString("N"));
    QCOMPARE(r.Personal_Rating, int16_t(1));

    struct {
      SearchBy search_by;
      const char* typed;
    } locks[] = {{SearchBy::PersonalRating, "1"}, {SearchBy::Dated, "199"}, {SearchBy::MediaType, "video"}};
    auto* lock_on = find<QComboBox>("LockOnBox");
    for (auto& l : locks) {
      window->SetSearchBy(EntryIndex(l.search_by));
      lock_on->setFocus();
      lock_on->lineEdit()->clear();
      QTest::keyClicks(lock_on, l.typed);
      QCOMPARE(QString::fromStdString(window->criteria().lock_on), QString(l.typed));
    }
  }

  // Every picture button of the main and list windows shows its own picture from
  // the icon theme (the style's stand-ins repeat and look disabled).
  void pictureButtonsHaveTheirOwnThemeIcons() {
    open(1);
    QStringList seen;
    auto check = [&](QWidget* owner, std::initializer_list<const char*> names) {
      for (const char* name : names) {
        auto* b = owner->findChild<QToolButton*>(name);
        QVERIFY2(b, name);
        const QString icon = b->icon().name();
        QVERIFY2(!icon.isEmpty(), name);
        QVERIFY2(!seen.contains(icon), qPrintable(QString("%1 repeats %2").arg(name, icon)));
        seen << icon;
      }
    };
    check(window.get(), {"GotoButton", "UndoButton", "AddRecordButton", "KillRecordButton", "SortRecordsButton",
                         "BulkLoanButton", "TotalsButton", "BackupButton", "ConfigButton", "OwnersManualButton",
                         "QuitButton", "LoanOutButton", "ReceiveBackButton"});
    check(list.get(), {"Command3D1", "SortListButton", "PrintButton", "PrintLabelsButton", "QuitButton"});
  }

  // Every control has a name a screen reader can announce; the two loan buttons
  // are told apart.
  void everyControlHasAnAccessibleName() {
    open(1);
    QCOMPARE(UnnamedControls(window.get()), QStringList());
    QCOMPARE(UnnamedControls(list.get()), QStringList());
    auto name = [&](const char* control) {
      return QAccessible::queryAccessibleInterface(find<QWidget>(control))->text(QAccessible::Name);
    };
    QVERIFY(name("LoanOutButton") != name("ReceiveBackButton"));
    QCOMPARE(name("QuitButton"), QString("EXIT ZOR"));
    QCOMPARE(name("TitleBox"), QString("TITLE"));
  }

  void toolbarChecks() {
    open(1);
    drives.floppies = 0;
    prompts->expect_message("NO Floppy Drive detected");
    // The backup window opens all the same; close it as QUIT would.
    bool backup_window = false;
    QTimer::singleShot(0, this, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "BackupForm" && d->isVisible()) {
          backup_window = true;
          d->reject();
        }
    });
    find<QToolButton>("BackupButton")->click();
    QVERIFY(backup_window);
    QCOMPARE(prompts->messages().front().icon, Icon::Stop);
    drives.free = 10;
    prompts->expect_message("Not enough FREE drive space for sorting...");
    find<QToolButton>("SortRecordsButton")->click();
    ItemRecord first;
    QCOMPARE(library->ReadRecord(1, first), ReadResult::Ok);
    first.RecordCount = 32001;
    QVERIFY(library->WriteHeaderRecord(first));
    // The count is believed only as far as the file holds slots.
    QCOMPARE(::truncate(library->LibraryPath().c_str(), int64_t(32000) * 1500 + 1), 0);
    drives.free = int64_t(1) << 40;
    prompts->expect_message("Sort limited to 32,000 records...");
    find<QToolButton>("SortRecordsButton")->click();
  }

  void popupHelpSwitch() {
    open(1);
    QVERIFY(window->action("hpbar")->isChecked());
    prompts->expect_message("Pop-Up Help is now OFF");
    trigger("hpbar");
    QVERIFY(!settings->PopupHelp);
    prompts->expect_message("Pop-Up Help is now ON");
    trigger("hpbar");
    QVERIFY(settings->PopupHelp);
    QCOMPARE(prompts->messages().back().icon, Icon::Information);
  }

  void loanPanelShowsBorrower() {
    open(1);
    auto* panel = find<QLabel>("OnLoanToBox");
    QVERIFY(!panel->isVisible());
    QCOMPARE(find<QLabel>("Panel3D2")->text(), QString("NO ONE"));
    prompts->expect_any_input("Smith");
    find<QToolButton>("LoanOutButton")->click();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->text(), QString("Smith"));
    QCOMPARE(find<QLabel>("LoanedOnBox")->text(), QString("10-25-1995"));
    QCOMPARE(find<QLabel>("TimesBorrowedBox")->text(), QString(" 1"));
    find<QToolButton>("ReceiveBackButton")->click();
    QVERIFY(!panel->isVisible());
    QCOMPARE(find<QLabel>("LastLoanedToBox")->text(), QString("Smith"));
    QCOMPARE(find<QLabel>("DateLastBorrowedBox")->text(), QString("10-25-1995"));
    prompts->expect_message("This item is NOT marked as ON LOAN and should be IN STOCK.");
    find<QToolButton>("ReceiveBackButton")->click();

    // Typing that cannot be stored stays on screen when Receive Back stops for it.
    prompts->expect_any_input("Jones");
    find<QToolButton>("LoanOutButton")->click();
    find<QLineEdit>("TitleBox")->setText(QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));  // Łódź
    prompts->expect_message_starting("The TITLE field holds a character that cannot be stored");
    find<QToolButton>("ReceiveBackButton")->click();
    QCOMPARE(find<QLineEdit>("TitleBox")->text(), QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));
    QVERIFY(panel->isVisible());
  }

  void closingSavesAndReleasesLock() {
    open(1);
    find<QLineEdit>("TitleBox")->setText("saved at close");
    QVERIFY(window->close());
    QCOMPARE(title(1), QString("saved at close"));
    ItemRecord first;
    QCOMPARE(library->ReadRecord(1, first), ReadResult::Ok);
    QCOMPARE(first.EditLock, kFalse);
    QVERIFY(QFile::exists(QString::fromStdString(dir->file("ZOR.CFG"))));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
