/*
 * Shows the preferences window in place of the main one and passes the user's work to the
 * preferences logic. The constructor builds both pages; the Options page gets its values from the
 * settings when the program shows the dialog, while the lists start from the copies loaded at
 * start-up. Save gathers the controls, stores everything and asks for a restart. The exit button,
 * Escape and the close box lead to Exit, which brings the main window back and rereads the lists
 * from their files. Restoring a default list hides the exit button and blocks these ways out.
 */
#include "prefs/preferences_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <tuple>

#include "common/ansi_text.h"
#include "platform/access_keys.h"
#include "platform/accessible_names.h"
#include "platform/ui_text.h"
#include "storage/master_password.h"

namespace vantrel {
namespace {

constexpr const char* kResetTip = "Main screen search criteria reset if condition is true";
// What the locked box shows for a set password; never the password itself.
const QString kMaskedPlaceholder = QStringLiteral("********");

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr) {
  auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  if (tip) b->setToolTip(QString::fromUtf8(tip));
  return b;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* tip) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(tip));
  return b;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* caption) {
  auto* f = new QGroupBox(QString::fromUtf8(caption), parent);
  f->setObjectName(name);
  return f;
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

// Pass the earlier dialog as shown to use it again; with null a new one is made, owned by main
// through Qt's parent link. main must not be null. It is hidden last, so one of the two windows is
// on screen throughout.
PreferencesDialog* OpenPreferences(Services& services, QWidget* main, PreferencesDialog* shown) {
  PreferencesDialog* dialog = shown ? shown : new PreferencesDialog(services, main);
  dialog->setGeometry(main->geometry());
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  main->hide();
  return dialog;
}

PreferencesDialog::PreferencesDialog(Services& services, QWidget* main)
    : QDialog(main),
      services_(services),
      main_(main),
      media_(PickList::MediaTypes, services.working_folder),
      categories_(PickList::Categories, services.working_folder) {
  setObjectName("ConfigForm");
  // Titled as its title panel reads, in the style of the other windows' titles.
  setWindowTitle("ZOR Configuration");
  // The lists as start-up loaded them: the program's copy until Save.
  media_.set_entries(services.pick_lists.media_types);
  // Must come before buildListsPage, which fills the list boxes from the editors' entries.
  categories_.set_entries(services.pick_lists.categories);

  auto* v = new QVBoxLayout(this);
  TitlePanel = new QLabel("ZOR Configuration", this);
  TitlePanel->setObjectName("TitlePanel");
  TitlePanel->setAlignment(Qt::AlignCenter);
  TitlePanel->setFrameShape(QFrame::Panel);
  TitlePanel->setFrameShadow(QFrame::Raised);
  QFont f = TitlePanel->font();
  f.setPointSize(f.pointSize() + 4);
  f.setBold(true);
  TitlePanel->setFont(f);
  v->addWidget(TitlePanel);

  Tabs = new QTabWidget(this);
  Tabs->setObjectName("Tabs");
  Tabs->addTab(buildOptionsPage(), "Options");
  Tabs->setTabToolTip(0, "Customizable Options");
  Tabs->addTab(buildListsPage(), "Media Types / Categories");
  Tabs->setTabToolTip(1, "Add your own MEDIA TYPES and CATEGORIES");
  v->addWidget(Tabs, 1);

  auto* bottom = new QHBoxLayout;
  SaveButton = MakeButton(this, "SaveButton", "Save", "Saves ALL changes to configuration and restarts ZOR");
  SaveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  ExitButton = MakeButton(this, "ExitButton", "Exit", "EXIT back to main screen (changes NOT saved)");
  ExitButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box would
  // then press one, perhaps Save. The other buttons of the dialog get the same setting.
  SaveButton->setAutoDefault(false);
  ExitButton->setAutoDefault(false);
  bottom->addStretch();
  bottom->addWidget(SaveButton);
  bottom->addWidget(ExitButton);
  v->addLayout(bottom);

  // Clicking a tab takes the focus from PasswordBox as long as the exit button is shown, and
  // losing focus locks that box.
  connect(Tabs, &QTabWidget::tabBarClicked, this, [this](int index) {
    if (index == 1 || isVisible()) ExitButton->setFocus();
  });
  connect(SaveButton, &QPushButton::clicked, this, &PreferencesDialog::Save);
  connect(ExitButton, &QPushButton::clicked, this, &PreferencesDialog::Exit);
  AddAccessKeys(this);
  NameControls(this);
}

// Creates the controls without values: FillFromSettings sets them when the dialog is shown, and
// controls() reads them back.
QWidget* PreferencesDialog::buildOptionsPage() {
  auto* page = new QWidget;
  page->setObjectName("OptionsPage");
  auto* grid = new QGridLayout(page);

  FieldFrame = MakeFrame(page, "FieldFrame", "Field Customization");
  auto* fg = new QGridLayout(FieldFrame);
  Titlename = new QLineEdit(FieldFrame);
  Titlename->setObjectName("Titlename");
  // Qt counts UTF-16 units and a Windows-1252 character takes exactly one, so 15 units of storable
  // text make 15 bytes.
  Titlename->setMaxLength(static_cast<int>(kCaptionWidth));
  Artistname = new QLineEdit(FieldFrame);
  Artistname->setObjectName("Artistname");
  Artistname->setMaxLength(static_cast<int>(kCaptionWidth));
  auto* title_label = new QLabel("Name for TITLE Field", FieldFrame);
  title_label->setBuddy(Titlename);
  auto* artist_label = new QLabel("Name for ARTIST Field", FieldFrame);
  artist_label->setBuddy(Artistname);
  hide_personal_rating_check_ = MakeCheck(FieldFrame, "HidePR", "Hide PERSONAL RATING field");
  HideRated = MakeCheck(FieldFrame, "HideRated", "Hide RATED field");
  fg->addWidget(title_label, 0, 0);
  fg->addWidget(Titlename, 0, 1);
  fg->addWidget(artist_label, 1, 0);
  fg->addWidget(Artistname, 1, 1);
  fg->addWidget(hide_personal_rating_check_, 2, 0, 1, 2);
  fg->addWidget(HideRated, 3, 0, 1, 2);

  ListFrame = MakeFrame(page, "ListFrame", "List Screen");
  auto* lv = new QVBoxLayout(ListFrame);
  AutoSortHeader = MakeCheck(ListFrame, "AutoSortHeader", "Auto-Sort after header change",
                             "Sorts the list after user changes header (header changes will take twice as long)");
  AutoSortBuild = MakeCheck(ListFrame, "AutoSortBuild", " Auto-Sort when building NEW list",
                            "Sorts the list while it is built (very small effect on speed)");
  lv->addWidget(AutoSortHeader);
  lv->addWidget(AutoSortBuild);

  InternationalFrame = MakeFrame(page, "InternationalFrame", "International");
  auto* ih = new QHBoxLayout(InternationalFrame);
  // More than one character can be typed here; ApplyPreferences keeps the first.
  CurrencyCombo = new TypedCombo("CurrencyCombo", InternationalFrame);
  CurrencyCombo->setToolTip("Choose currency symbol from list or type in your own");
  auto* currency_label = new QLabel("Currency Symbol to Use :", InternationalFrame);
  currency_label->setBuddy(CurrencyCombo);
  ih->addWidget(currency_label);
  ih->addWidget(CurrencyCombo);
  ih->addStretch();

  ResetFrame = MakeFrame(page, "ResetFrame", "Reset Search Criteria");
  auto* rv = new QVBoxLayout(ResetFrame);
  reset_on_list_return_check_ = MakeCheck(ResetFrame, "r1option", "RESET when returning from LIST screen", kResetTip);
  reset_after_search_list_check_ = MakeCheck(ResetFrame, "r2option", "RESET after SEARCH LIST", kResetTip);
  reset_on_library_open_check_ = MakeCheck(ResetFrame, "r3option", "RESET after OPENing new library", kResetTip);
  rv->addWidget(reset_on_list_return_check_);
  rv->addWidget(reset_after_search_list_check_);
  rv->addWidget(reset_on_library_open_check_);

  NetworkFrame = MakeFrame(page, "NetworkFrame", "Network Options");
  auto* nv = new QVBoxLayout(NetworkFrame);
  view_mode_lending_check_ = MakeCheck(NetworkFrame, "n1option", "Allow VIEW MODE stations to LOAN OUT",
                                       "Allows stations with VIEW MODE to lend and receive back items");
  NetEnableOption = MakeCheck(NetworkFrame, "NetEnableOption", "Network Mode ENABLED",
                              "Check only if multiple users share library file");
  nv->addWidget(view_mode_lending_check_);
  nv->addWidget(NetEnableOption);

  PasswordFrame = MakeFrame(page, "PasswordFrame", "Password Requirements");
  auto* pg = new QGridLayout(PasswordFrame);
  password_at_startup_check_ =
      MakeCheck(PasswordFrame, "PR1option", "At Startup", "If checked, will require password at startup");
  password_for_edit_check_ =
      MakeCheck(PasswordFrame, "PR2option", "For EDIT Mode", "If checked, will require password for edit features");
  PasswordBox = new QLineEdit(PasswordFrame);
  PasswordBox->setObjectName("PasswordBox");
  PasswordBox->setEchoMode(QLineEdit::Password);
  PasswordBox->setMaxLength(kPasswordMaxLength);
  PasswordBox->setReadOnly(true);
  PasswordBox->setToolTip("Master password (masked)");
  // Lets eventFilter see the focus leave the box, which is when it is locked again.
  PasswordBox->installEventFilter(this);
  auto* password_label = new QLabel("Master Password:", PasswordFrame);
  password_label->setBuddy(PasswordBox);
  ChangeButton = MakeButton(PasswordFrame, "ChangeButton", "CHANGE", "Change master password");
  ChangeButton->setAccessibleName("Change master password");
  ChangeButton->setAutoDefault(false);
  pg->addWidget(password_at_startup_check_, 0, 0);
  pg->addWidget(password_for_edit_check_, 0, 1);
  pg->addWidget(password_label, 1, 0);
  pg->addWidget(PasswordBox, 1, 1);
  pg->addWidget(ChangeButton, 1, 2);
  pg->addWidget(new QLabel("( up to 20 characters )", PasswordFrame), 2, 1);

  LibraryFrame = MakeFrame(page, "LibraryFrame", "Default Library at startup");
  auto* dh = new QHBoxLayout(LibraryFrame);
  default_library_label_ = new QLabel(LibraryFrame);
  default_library_label_->setObjectName("DFCHK");
  // Plain text shows a path with markup-like characters as it is. The label also holds the chosen
  // path until Save, as controls() reads it from here.
  default_library_label_->setTextFormat(Qt::PlainText);
  change_default_library_button_ =
      MakeButton(LibraryFrame, "Command2", "CHANGE", "Pick new DEFAULT library  (Library loaded at startup)");
  change_default_library_button_->setAccessibleName("Change default library");
  change_default_library_button_->setAutoDefault(false);
  dh->addWidget(default_library_label_, 1);
  dh->addWidget(change_default_library_button_);

  grid->addWidget(FieldFrame, 0, 0);
  grid->addWidget(ListFrame, 1, 0);
  grid->addWidget(InternationalFrame, 2, 0);
  grid->addWidget(ResetFrame, 0, 1);
  grid->addWidget(NetworkFrame, 1, 1);
  grid->addWidget(PasswordFrame, 2, 1);
  grid->addWidget(LibraryFrame, 3, 0, 1, 2);

  // An edit-mode password needs network mode, whose menu is where edit mode is chosen.
  connect(NetEnableOption, &QCheckBox::clicked, this, [this](bool on) {
    if (!on) password_for_edit_check_->setChecked(false);
  });
  // Unlike toggled, clicked is not sent for setChecked, so FillFromSettings can set the boxes in
  // any order and these two handlers do not set each other off. Ticking the edit option turns
  // network mode on; unticking it leaves network mode alone.
  connect(password_for_edit_check_, &QCheckBox::clicked, this, [this](bool on) {
    if (on) NetEnableOption->setChecked(true);
  });
  // textEdited is not sent for setText or clear, so neither the placeholder nor the clearing in
  // ChangePassword counts as typing.
  connect(PasswordBox, &QLineEdit::textEdited, this, [this] { password_typed_ = true; });
  connect(ChangeButton, &QPushButton::clicked, this, &PreferencesDialog::ChangePassword);
  connect(change_default_library_button_, &QPushButton::clicked, this, &PreferencesDialog::ChangeDefaultLibrary);
  return page;
}

QWidget* PreferencesDialog::buildListsPage() {
  auto* page = new QWidget;
  page->setObjectName("ListsPage");
  auto* grid = new QGridLayout(page);
  auto build = [&](PickListEditor& editor, const char* frame_name, const char* caption, const char* box_name,
                   const char* prefix, const char* add_tip) {
    QGroupBox* frame = MakeFrame(page, frame_name, caption);
    auto* fv = new QVBoxLayout(frame);
    auto* box = new QListWidget(frame);
    box->setObjectName(box_name);
    fv->addWidget(box, 1);
    auto* buttons = new QHBoxLayout;
    // A std::string so that + can form names, such as MediaAddButton from the prefix Media. Each
    // temporary lives until its MakeButton call returns, by which time Qt has copied the name.
    std::string p = prefix;
    auto* add = MakeButton(frame, (p + "AddButton").c_str(), "Add", add_tip);
    auto* remove = MakeButton(frame, (p + "DeleteButton").c_str(), "Delete", "Delete selected item from list");
    auto* undo = MakeButton(frame, (p + "UndoButton").c_str(), "Undo Changes", "Undo all changes made to list");
    for (QPushButton* b : {add, remove, undo}) {
      b->setAutoDefault(false);
      buttons->addWidget(b);
    }
    // No entry is selected yet. A click on one enables the button; deleting, undoing and restoring
    // refill the box and disable it again.
    remove->setEnabled(false);
    fv->addLayout(buttons);
    // Captured by value below, because this local is gone when the buttons are clicked. The editor
    // is a member of the dialog and the widgets are its children, so the pointers last as long as
    // the dialog.
    ListControls list{&editor, box, remove};
    connect(box, &QListWidget::itemClicked, remove, [remove] { remove->setEnabled(true); });
    connect(add, &QPushButton::clicked, this, [this, list] { AddEntry(list); });
    connect(remove, &QPushButton::clicked, this, [this, list] { DeleteEntry(list); });
    connect(undo, &QPushButton::clicked, this, [this, list] { UndoList(list); });
    ShowList(list);
    // add and undo have the same type, so swapping them here would still compile and mix up the
    // two buttons; keep the order of the bindings below.
    return std::tuple{frame, add, undo, list};
  };
  auto [media_frame, media_add, media_undo, media] =
      build(media_, "MediaFrame", "Media Types", "MediaListBox", "Media", "Add new media type to list");
  auto [category_frame, category_add, category_undo, categories] =
      build(categories_, "CategoryFrame", "Categories", "CategoryListBox", "Category", "Add new category to list");
  media_controls_ = media;
  category_controls_ = categories;
  MediaListBox = media.box;
  // Told apart for a screen reader; the captions stay as they are.
  media_add->setAccessibleName("Add media type");
  media.remove->setAccessibleName("Delete media type");
  media_undo->setAccessibleName("Undo media type changes");
  category_add->setAccessibleName("Add category");
  categories.remove->setAccessibleName("Delete category");
  category_undo->setAccessibleName("Undo category changes");
  MediaAddButton = media_add;
  MediaDeleteButton = media.remove;
  MediaUndoButton = media_undo;
  CategoryListBox = categories.box;
  CategoryAddButton = category_add;
  CategoryDeleteButton = categories.remove;
  CategoryUndoButton = category_undo;

  RestoreMediaButton = new QPushButton("Restore ZOR's DEFAULT List of Media Types", page);
  RestoreMediaButton->setObjectName("RestoreMediaButton");
  RestoreCategoryButton = new QPushButton("Restore ZOR's DEFAULT List of Categories", page);
  RestoreCategoryButton->setObjectName("RestoreCategoryButton");
  for (QPushButton* b : {RestoreMediaButton, RestoreCategoryButton}) {
    b->setAutoDefault(false);
    b->setToolTip(b->text());
  }
  connect(RestoreMediaButton, &QPushButton::clicked, this, [this] { RestoreList(media_controls_); });
  connect(RestoreCategoryButton, &QPushButton::clicked, this, [this] { RestoreList(category_controls_); });

  grid->addWidget(media_frame, 0, 0);
  grid->addWidget(category_frame, 0, 1);
  grid->addWidget(RestoreMediaButton, 1, 0);
  grid->addWidget(RestoreCategoryButton, 1, 1);
  return page;
}

// A spontaneous show comes from the window system, such as restoring a minimised window, and must
// not wipe what the user has entered. The lists are not touched here, as Exit has already reloaded
// them.
void PreferencesDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shown again from the main window: unsaved changes of the Options page go.
  if (!event->spontaneous()) FillFromSettings();
}

// Puts the Options page back to the saved state and brings it to the front. No setter here counts
// as user input, so the linked check boxes do not react.
void PreferencesDialog::FillFromSettings() {
  const Settings& s = services_.settings;
  const PreferenceControls c = ControlsFromSettings(s);
  Tabs->setCurrentIndex(0);
  // Without this the three symbols would be added again on each show.
  CurrencyCombo->clear();
  CurrencyCombo->addItems({"$", QString(QChar(0x00A3)), QString(QChar(0x00A4))});
  PasswordBox->setReadOnly(true);
  PasswordBox->setText(HasMasterPassword(s) ? kMaskedPlaceholder : QString());
  password_typed_ = false;
  default_library_label_->setText(QString::fromStdString(c.default_library));
  hide_personal_rating_check_->setChecked(c.hide_personal_rating);
  HideRated->setChecked(c.hide_rated);
  AutoSortHeader->setChecked(c.auto_sort_on_header_change);
  AutoSortBuild->setChecked(c.auto_sort_on_build);
  reset_on_list_return_check_->setChecked(c.reset_on_list_return);
  reset_after_search_list_check_->setChecked(c.reset_after_search_list);
  reset_on_library_open_check_->setChecked(c.reset_on_library_open);
  view_mode_lending_check_->setChecked(c.view_mode_may_lend);
  NetEnableOption->setChecked(c.network_mode);
  password_at_startup_check_->setChecked(c.password_at_startup);
  password_for_edit_check_->setChecked(c.password_for_edit);
  // Set after addItems, because a combo box selects its first entry when items are added to an
  // empty one. The stored symbol need not be in the list.
  CurrencyCombo->setCurrentText(QString::fromStdString(c.currency));
  Titlename->setText(QString::fromStdString(c.title_caption));
  Artistname->setText(QString::fromStdString(c.artist_caption));
}

PreferenceControls PreferencesDialog::controls() const {
  PreferenceControls c;
  c.title_caption = Utf8(Titlename->text());
  c.artist_caption = Utf8(Artistname->text());
  c.hide_personal_rating = hide_personal_rating_check_->isChecked();
  c.hide_rated = HideRated->isChecked();
  c.auto_sort_on_header_change = AutoSortHeader->isChecked();
  c.auto_sort_on_build = AutoSortBuild->isChecked();
  c.currency = Utf8(CurrencyCombo->currentText());
  c.reset_on_list_return = reset_on_list_return_check_->isChecked();
  c.reset_after_search_list = reset_after_search_list_check_->isChecked();
  c.reset_on_library_open = reset_on_library_open_check_->isChecked();
  c.view_mode_may_lend = view_mode_lending_check_->isChecked();
  c.network_mode = NetEnableOption->isChecked();
  c.password_at_startup = password_at_startup_check_->isChecked();
  c.password_for_edit = password_for_edit_check_->isChecked();
  c.password_typed = password_typed_;
  // This may be the asterisks of the placeholder. ApplyPreferences reads it only when
  // password_typed is true, so the two belong together.
  c.password = Utf8(PasswordBox->text());
  c.default_library = Utf8(default_library_label_->text());
  return c;
}

// Any loss of focus locks the box, a switch to another program included. The typed text stays in
// it and still counts on Save. The event is passed on, so the box handles it as usual.
bool PreferencesDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PasswordBox && event->type() == QEvent::FocusOut) PasswordBox->setReadOnly(true);
  return QDialog::eventFilter(watched, event);
}

// Checks the answer against the password in the settings, not against one typed in this dialog and
// not yet saved. A wrong answer returns before the box is touched.
void PreferencesDialog::ChangePassword() {
  if (HasMasterPassword(services_.settings)) {
    std::string answer = services_.prompts.password(kCurrentPasswordPrompt, kProgramTitle);
    // The password is handed over in Windows-1252 when it is set, so the answer is compared in
    // that form; one that cannot be converted counts as wrong.
    std::optional<std::string> ansi = Utf8ToAnsi(answer);
    if (!ansi || !CheckMasterPassword(services_.settings, *ansi)) {
      services_.prompts.inform(kWrongPassword);
      return;
    }
    PasswordBox->clear();
  }
  // Comes after the prompt, because the box is locked whenever it loses focus.
  PasswordBox->setReadOnly(false);
  PasswordBox->setFocus();
}

// Changes only the label; the settings get the path when Save runs. Choosing nothing, or a path
// that cannot be kept, leaves the old text.
void PreferencesDialog::ChangeDefaultLibrary() {
  FileDialogRequest request;
  request.title = kDefaultLibraryDialogTitle;
  request.filter = kLibraryFilter;
  request.must_exist = true;
  std::string chosen = services_.prompts.file_dialog(request);
  if (chosen.empty()) return;
  Result<std::string> text = DefaultLibraryText(chosen, services_.working_folder);
  if (!text.status) {
    services_.prompts.inform(text.status.message(), Icon::Exclamation);
    return;
  }
  default_library_label_->setText(QString::fromStdString(text.outcome));
}

// Rows follow the order of entries(), so a row number is also the index that
// PickListEditor::Delete expects. Clearing the box drops the selection.
void PreferencesDialog::ShowList(const ListControls& list) {
  list.box->clear();
  for (const std::string& entry : list.editor->entries()) list.box->addItem(UiText(entry));
}

void PreferencesDialog::AddEntry(const ListControls& list) {
  if (list.editor->Add(services_.prompts)) ShowList(list);
}

void PreferencesDialog::DeleteEntry(const ListControls& list) {
  int row = list.box->currentRow();
  // After AddEntry the button may still be enabled although the refilled box has no current row,
  // which Qt reports as -1; the cast below would turn that into a huge index.
  if (row < 0) return;
  if (list.editor->Delete(static_cast<size_t>(row), services_.prompts)) {
    ShowList(list);
    list.remove->setEnabled(false);
  }
}

// Goes back to the list file, not one step, so several edits vanish together. When the file cannot
// be read, the editor keeps its entries and the box shows those.
void PreferencesDialog::UndoList(const ListControls& list) {
  if (Status s = list.editor->Reload(); !s) services_.prompts.inform(s.message(), Icon::Exclamation);
  ShowList(list);
  list.remove->setEnabled(false);
}

// Outcome and status are looked at separately: the defaults may be written and reading them back
// still fail, and then the exit button goes and the error is shown too.
void PreferencesDialog::RestoreList(const ListControls& list) {
  Result<bool> restored = list.editor->RestoreDefaults(services_.prompts);
  if (restored.outcome) {
    // The file has been replaced: leaving without saving can no longer undo it.
    ExitButton->hide();
    list.remove->setEnabled(false);
  }
  if (!restored.status) services_.prompts.inform(restored.status.message(), Icon::Exclamation);
  ShowList(list);
}

// After a failure the window stays open with its entries as they are, ready for another try.
void PreferencesDialog::Save() {
  if (!SavePreferences(controls(), services_.settings, media_, categories_, services_.working_folder,
                       services_.prompts))
    return;
  // With no restart handler set, the dialog stays open after a successful save.
  if (services_.request_restart) services_.request_restart();
}

// The main window takes over the dialog's position, unless it is maximized, and is shown before
// the dialog is hidden. The Options page needs no reset, as the next show refills it.
void PreferencesDialog::Exit() {
  if (main_) {
    if (!main_->isMaximized()) main_->move(pos());
    main_->show();
  }
  hide();
  QApplication::processEvents();
  // Unsaved list edits go with the dialog.
  UndoList(media_controls_);
  UndoList(category_controls_);
}

// QDialog calls this for Escape; without the override the dialog would hide and the main window
// would stay hidden.
void PreferencesDialog::reject() {
  if (ExitButton->isHidden()) return;  // a list restored: only Save is left
  Exit();
}

void PreferencesDialog::closeEvent(QCloseEvent* event) {
  // The window's close box leaves as the exit button does, unless that is gone
  // (a list restored: only Save is left).
  if (ExitButton->isHidden()) {
    event->ignore();
    return;
  }
  // Exit() hides the dialog itself, so Qt is told not to close it; the object remains for
  // OpenPreferences to show again.
  event->ignore();
  Exit();
}

}  // namespace vantrel
