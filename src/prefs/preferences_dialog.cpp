// SPDX-License-Identifier: GPL-3.0-or-later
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

// Runs the settings dialog that takes the main window's place. FillFromSettings loads the Options
// page each time the program shows the dialog, controls() gathers the page back into one record,
// and Save hands that record to SavePreferences together with the two list editors. The lists page
// works differently: the editors hold the entries, and ShowList copies them into the list boxes
// after a change. Exit brings the main window back and reloads both lists. Restoring a default
// list hides the exit button, and reject() and closeEvent() read that hidden state to refuse to
// leave.
constexpr const char* kResetTip = "Main screen search criteria reset if condition is true";
// What the locked box shows for a set password; never the password itself.
const QString kMaskedPlaceholder = QStringLiteral("********");

// A null `tip` leaves the box without a tooltip. The parent owns the widget, so nothing here is
// deleted by hand.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr) {
  auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  if (tip) b->setToolTip(QString::fromUtf8(tip));
  return b;
}

// Callers turn autoDefault off themselves: inside a QDialog a push button has it on, and Enter in
// a text box could then press one.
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

// Counterpart of the QString::fromStdString calls in FillFromSettings, which read UTF-8 too, so
// text survives the trip into the controls and back.
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

// The caller keeps the returned pointer and passes it as `shown` next time; with null a further
// dialog is built. Position and size are taken from `main` on each call, so a reused dialog
// follows a main window that has moved since.
PreferencesDialog* OpenPreferences(Services& services, QWidget* main, PreferencesDialog* shown) {
  PreferencesDialog* dialog = shown ? shown : new PreferencesDialog(services, main);
  dialog->setGeometry(main->geometry());
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  // Hidden last, so one of the two windows is on screen throughout. The dialog is a window of its
  // own despite having `main` as parent, so it does not vanish with it.
  main->hide();
  return dialog;
}

// Keeps a reference to `services`, which must outlive the dialog; `main` becomes the Qt parent and
// so deletes it. The option controls stay unfilled here and get their values in showEvent.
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
  // Must come before buildListsPage, which already shows the editors' entries while it builds the
  // boxes.
  categories_.set_entries(services.pick_lists.categories);

  auto* v = new QVBoxLayout(this);
  title_panel_ = new QLabel("ZOR Configuration", this);
  title_panel_->setObjectName("TitlePanel");
  title_panel_->setAlignment(Qt::AlignCenter);
  title_panel_->setFrameShape(QFrame::Panel);
  title_panel_->setFrameShadow(QFrame::Raised);
  QFont f = title_panel_->font();
  f.setPointSize(f.pointSize() + 4);
  f.setBold(true);
  title_panel_->setFont(f);
  v->addWidget(title_panel_);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("Tabs");
  // The order of the two addTab calls matters: FillFromSettings goes to page 0 for the options,
  // and the tab click handler below tests for index 1.
  tabs_->addTab(buildOptionsPage(), "Options");
  tabs_->setTabToolTip(0, "Customizable Options");
  tabs_->addTab(buildListsPage(), "Media Types / Categories");
  tabs_->setTabToolTip(1, "Add your own MEDIA TYPES and CATEGORIES");
  v->addWidget(tabs_, 1);

  auto* bottom = new QHBoxLayout;
  save_button_ = MakeButton(this, "SaveButton", "Save", "Saves ALL changes to configuration and restarts ZOR");
  save_button_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  exit_button_ = MakeButton(this, "ExitButton", "Exit", "EXIT back to main screen (changes NOT saved)");
  exit_button_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // With autoDefault off on each push button of the dialog, Enter in a caption or password box
  // does not set off Save or Exit.
  save_button_->setAutoDefault(false);
  exit_button_->setAutoDefault(false);
  bottom->addStretch();
  bottom->addWidget(save_button_);
  bottom->addWidget(exit_button_);
  v->addLayout(bottom);

  // tabBarClicked comes from mouse clicks on the bar, not from setCurrentIndex, so the page change
  // in FillFromSettings does not move the focus.
  connect(tabs_, &QTabWidget::tabBarClicked, this, [this](int index) {
    if (index == 1 || isVisible()) exit_button_->setFocus();
  });
  connect(save_button_, &QPushButton::clicked, this, &PreferencesDialog::Save);
  connect(exit_button_, &QPushButton::clicked, this, &PreferencesDialog::Exit);
  // Called once both pages hang under the dialog, which is all these two calls are given; a
  // control created later would not be there for them to find.
  AddAccessKeys(this);
  NameControls(this);
}

// The page starts without a parent and is adopted by addTab. Only structure and connections are
// made here, so controls() called before the first show would return blank values rather than the
// settings.
QWidget* PreferencesDialog::buildOptionsPage() {
  auto* page = new QWidget;
  page->setObjectName("OptionsPage");
  auto* grid = new QGridLayout(page);

  field_frame_ = MakeFrame(page, "FieldFrame", "Field Customization");
  auto* fg = new QGridLayout(field_frame_);
  title_caption_box_ = new QLineEdit(field_frame_);
  title_caption_box_->setObjectName("Titlename");
  // The limit holds for setText as well as for typing: a longer caption put in by FillFromSettings
  // would be cut to this length.
  title_caption_box_->setMaxLength(static_cast<int>(kCaptionWidth));
  artist_caption_box_ = new QLineEdit(field_frame_);
  artist_caption_box_->setObjectName("Artistname");
  artist_caption_box_->setMaxLength(static_cast<int>(kCaptionWidth));
  auto* title_label = new QLabel("Name for TITLE Field", field_frame_);
  title_label->setBuddy(title_caption_box_);
  auto* artist_label = new QLabel("Name for ARTIST Field", field_frame_);
  artist_label->setBuddy(artist_caption_box_);
  hide_personal_rating_check_ = MakeCheck(field_frame_, "HidePR", "Hide PERSONAL RATING field");
  hide_rated_check_ = MakeCheck(field_frame_, "HideRated", "Hide RATED field");
  fg->addWidget(title_label, 0, 0);
  fg->addWidget(title_caption_box_, 0, 1);
  fg->addWidget(artist_label, 1, 0);
  fg->addWidget(artist_caption_box_, 1, 1);
  fg->addWidget(hide_personal_rating_check_, 2, 0, 1, 2);
  fg->addWidget(hide_rated_check_, 3, 0, 1, 2);

  list_frame_ = MakeFrame(page, "ListFrame", "List Screen");
  auto* lv = new QVBoxLayout(list_frame_);
  auto_sort_header_check_ =
      MakeCheck(list_frame_, "AutoSortHeader", "Auto-Sort after header change",
                "Sorts the list after user changes header (header changes will take twice as long)");
  auto_sort_build_check_ = MakeCheck(list_frame_, "AutoSortBuild", " Auto-Sort when building NEW list",
                                     "Sorts the list while it is built (very small effect on speed)");
  lv->addWidget(auto_sort_header_check_);
  lv->addWidget(auto_sort_build_check_);

  international_frame_ = MakeFrame(page, "InternationalFrame", "International");
  auto* ih = new QHBoxLayout(international_frame_);
  currency_combo_ = new TypedCombo("CurrencyCombo", international_frame_);
  currency_combo_->setToolTip("Choose currency symbol from list or type in your own");
  auto* currency_label = new QLabel("Currency Symbol to Use :", international_frame_);
  currency_label->setBuddy(currency_combo_);
  ih->addWidget(currency_label);
  ih->addWidget(currency_combo_);
  ih->addStretch();

  reset_frame_ = MakeFrame(page, "ResetFrame", "Reset Search Criteria");
  auto* rv = new QVBoxLayout(reset_frame_);
  reset_on_list_return_check_ = MakeCheck(reset_frame_, "r1option", "RESET when returning from LIST screen", kResetTip);
  reset_after_search_list_check_ = MakeCheck(reset_frame_, "r2option", "RESET after SEARCH LIST", kResetTip);
  reset_on_library_open_check_ = MakeCheck(reset_frame_, "r3option", "RESET after OPENing new library", kResetTip);
  rv->addWidget(reset_on_list_return_check_);
  rv->addWidget(reset_after_search_list_check_);
  rv->addWidget(reset_on_library_open_check_);

  network_frame_ = MakeFrame(page, "NetworkFrame", "Network Options");
  auto* nv = new QVBoxLayout(network_frame_);
  view_mode_lending_check_ = MakeCheck(network_frame_, "n1option", "Allow VIEW MODE stations to LOAN OUT",
                                       "Allows stations with VIEW MODE to lend and receive back items");
  net_enable_check_ = MakeCheck(network_frame_, "NetEnableOption", "Network Mode ENABLED",
                                "Check only if multiple users share library file");
  nv->addWidget(view_mode_lending_check_);
  nv->addWidget(net_enable_check_);

  password_frame_ = MakeFrame(page, "PasswordFrame", "Password Requirements");
  auto* pg = new QGridLayout(password_frame_);
  password_at_startup_check_ =
      MakeCheck(password_frame_, "PR1option", "At Startup", "If checked, will require password at startup");
  password_for_edit_check_ =
      MakeCheck(password_frame_, "PR2option", "For EDIT Mode", "If checked, will require password for edit features");
  password_box_ = new QLineEdit(password_frame_);
  password_box_->setObjectName("PasswordBox");
  // Hides what is typed and the placeholder alike.
  password_box_->setEchoMode(QLineEdit::Password);
  password_box_->setMaxLength(kPasswordMaxLength);
  // Locked from the start; ChangePassword is what opens the box, and the event filter installed
  // below locks it again when the focus leaves.
  password_box_->setReadOnly(true);
  password_box_->setToolTip("Master password (masked)");
  password_box_->installEventFilter(this);
  auto* password_label = new QLabel("Master Password:", password_frame_);
  password_label->setBuddy(password_box_);
  change_button_ = MakeButton(password_frame_, "ChangeButton", "CHANGE", "Change master password");
  change_button_->setAccessibleName("Change master password");
  change_button_->setAutoDefault(false);
  pg->addWidget(password_at_startup_check_, 0, 0);
  pg->addWidget(password_for_edit_check_, 0, 1);
  pg->addWidget(password_label, 1, 0);
  pg->addWidget(password_box_, 1, 1);
  pg->addWidget(change_button_, 1, 2);
  // The 20 is plain caption text, while the box itself obeys kPasswordMaxLength; whoever changes
  // that constant must change this label too.
  pg->addWidget(new QLabel("( up to 20 characters )", password_frame_), 2, 1);

  library_frame_ = MakeFrame(page, "LibraryFrame", "Default Library at startup");
  auto* dh = new QHBoxLayout(library_frame_);
  default_library_label_ = new QLabel(library_frame_);
  default_library_label_->setObjectName("DFCHK");
  // QLabel otherwise guesses the format, and a file name that looks like markup would be rendered
  // instead of shown letter by letter.
  default_library_label_->setTextFormat(Qt::PlainText);
  change_default_library_button_ =
      MakeButton(library_frame_, "Command2", "CHANGE", "Pick new DEFAULT library  (Library loaded at startup)");
  change_default_library_button_->setAccessibleName("Change default library");
  change_default_library_button_->setAutoDefault(false);
  dh->addWidget(default_library_label_, 1);
  dh->addWidget(change_default_library_button_);

  grid->addWidget(field_frame_, 0, 0);
  grid->addWidget(list_frame_, 1, 0);
  grid->addWidget(international_frame_, 2, 0);
  grid->addWidget(reset_frame_, 0, 1);
  grid->addWidget(network_frame_, 1, 1);
  grid->addWidget(password_frame_, 2, 1);
  grid->addWidget(library_frame_, 3, 0, 1, 2);

  // An edit-mode password needs network mode, whose menu is where edit mode is chosen.
  connect(net_enable_check_, &QCheckBox::clicked, this, [this](bool on) {
    if (!on) password_for_edit_check_->setChecked(false);
  });
  // Both handlers listen to clicked, which setChecked does not emit. So they cannot set each other
  // off, and FillFromSettings can set the two boxes in any order without one altering the other.
  // Example: with both off, ticking the edit password also ticks network mode; unticking network
  // mode then clears both.
  connect(password_for_edit_check_, &QCheckBox::clicked, this, [this](bool on) {
    if (on) net_enable_check_->setChecked(true);
  });
  // textEdited reports the user's typing but not setText() or clear(), so neither the placeholder
  // nor emptying the box counts as a typed password.
  connect(password_box_, &QLineEdit::textEdited, this, [this] { password_typed_ = true; });
  connect(change_button_, &QPushButton::clicked, this, &PreferencesDialog::ChangePassword);
  connect(change_default_library_button_, &QPushButton::clicked, this, &PreferencesDialog::ChangeDefaultLibrary);
  return page;
}

// One lambda builds both frames, so the two lists behave alike; what differs is passed as
// arguments. The connections made in it hold raw pointers to the editors, which are members, and
// to child widgets, so these last as long as the dialog does.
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
    // Object names are joined from the prefix: "Media" gives MediaAddButton, MediaDeleteButton and
    // MediaUndoButton.
    std::string p = prefix;
    auto* add = MakeButton(frame, (p + "AddButton").c_str(), "Add", add_tip);
    auto* remove = MakeButton(frame, (p + "DeleteButton").c_str(), "Delete", "Delete selected item from list");
    auto* undo = MakeButton(frame, (p + "UndoButton").c_str(), "Undo Changes", "Undo all changes made to list");
    for (QPushButton* b : {add, remove, undo}) {
      b->setAutoDefault(false);
      buttons->addWidget(b);
    }
    // Delete needs a chosen row, so it stays off until an item is clicked, and goes off again
    // whenever a delete, undo or restore rebuilds the list.
    remove->setEnabled(false);
    fv->addLayout(buttons);
    // The handlers below capture this small struct by value, because the local one is gone when
    // build returns.
    ListControls list{&editor, box, remove};
    connect(box, &QListWidget::itemClicked, remove, [remove] { remove->setEnabled(true); });
    connect(add, &QPushButton::clicked, this, [this, list] { AddEntry(list); });
    connect(remove, &QPushButton::clicked, this, [this, list] { DeleteEntry(list); });
    connect(undo, &QPushButton::clicked, this, [this, list] { UndoList(list); });
    ShowList(list);
    // The frame and the Add and Undo buttons are not part of ListControls, so they travel beside
    // it for the layout and the accessible names.
    return std::tuple{frame, add, undo, list};
  };
  auto [media_frame, media_add, media_undo, media] =
      build(media_, "MediaFrame", "Media Types", "MediaListBox", "Media", "Add new media type to list");
  auto [category_frame, category_add, category_undo, categories] =
      build(categories_, "CategoryFrame", "Categories", "CategoryListBox", "Category", "Add new category to list");
  // Kept as members for the Restore buttons and for Exit, which act on a list from outside the
  // lambda that built it.
  media_controls_ = media;
  category_controls_ = categories;
  media_list_box_ = media.box;
  // Told apart for a screen reader; the captions stay as they are.
  media_add->setAccessibleName("Add media type");
  media.remove->setAccessibleName("Delete media type");
  media_undo->setAccessibleName("Undo media type changes");
  category_add->setAccessibleName("Add category");
  categories.remove->setAccessibleName("Delete category");
  category_undo->setAccessibleName("Undo category changes");
  media_add_button_ = media_add;
  media_delete_button_ = media.remove;
  media_undo_button_ = media_undo;
  category_list_box_ = categories.box;
  category_add_button_ = category_add;
  category_delete_button_ = categories.remove;
  category_undo_button_ = category_undo;

  restore_media_button_ = new QPushButton("Restore ZOR's DEFAULT List of Media Types", page);
  restore_media_button_->setObjectName("RestoreMediaButton");
  restore_category_button_ = new QPushButton("Restore ZOR's DEFAULT List of Categories", page);
  restore_category_button_->setObjectName("RestoreCategoryButton");
  for (QPushButton* b : {restore_media_button_, restore_category_button_}) {
    b->setAutoDefault(false);
    b->setToolTip(b->text());
  }
  connect(restore_media_button_, &QPushButton::clicked, this, [this] { RestoreList(media_controls_); });
  connect(restore_category_button_, &QPushButton::clicked, this, [this] { RestoreList(category_controls_); });

  grid->addWidget(media_frame, 0, 0);
  grid->addWidget(category_frame, 0, 1);
  grid->addWidget(restore_media_button_, 1, 0);
  grid->addWidget(restore_category_button_, 1, 1);
  return page;
}

// A spontaneous show comes from the window system, as when a minimized window is restored;
// refilling then would wipe out edits in progress.
void PreferencesDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shown again from the main window: unsaved changes of the Options page go.
  if (!event->spontaneous()) FillFromSettings();
}

// Covers the Options page alone; the lists are put back by Exit. An option added here needs its
// matching line in controls(), or its value would be shown but not gathered.
void PreferencesDialog::FillFromSettings() {
  const Settings& s = services_.settings;
  const PreferenceControls c = ControlsFromSettings(s);
  tabs_->setCurrentIndex(0);
  // The dialog is reused, and addItems appends: without clear() the second showing would list six
  // symbols instead of three.
  currency_combo_->clear();
  // The pound sign and the generic currency sign are given as code points, so they do not depend
  // on the encoding of the source.
  currency_combo_->addItems({"$", QString(QChar(0x00A3)), QString(QChar(0x00A4))});
  password_box_->setReadOnly(true);
  // The placeholder has eight characters whatever the password's length, so it gives no hint of
  // that either.
  password_box_->setText(HasMasterPassword(s) ? kMaskedPlaceholder : QString());
  // Setting the text does not touch the flag, so one left over from an earlier showing has to be
  // cleared here.
  password_typed_ = false;
  default_library_label_->setText(QString::fromStdString(c.default_library));
  hide_personal_rating_check_->setChecked(c.hide_personal_rating);
  hide_rated_check_->setChecked(c.hide_rated);
  auto_sort_header_check_->setChecked(c.auto_sort_on_header_change);
  auto_sort_build_check_->setChecked(c.auto_sort_on_build);
  reset_on_list_return_check_->setChecked(c.reset_on_list_return);
  reset_after_search_list_check_->setChecked(c.reset_after_search_list);
  reset_on_library_open_check_->setChecked(c.reset_on_library_open);
  view_mode_lending_check_->setChecked(c.view_mode_may_lend);
  net_enable_check_->setChecked(c.network_mode);
  password_at_startup_check_->setChecked(c.password_at_startup);
  password_for_edit_check_->setChecked(c.password_for_edit);
  // Has to follow addItems, since filling an empty combo selects its first entry and would put "$"
  // over the stored symbol.
  currency_combo_->setCurrentText(QString::fromStdString(c.currency));
  title_caption_box_->setText(QString::fromStdString(c.title_caption));
  artist_caption_box_->setText(QString::fromStdString(c.artist_caption));
}

// Reads the widgets and changes nothing. While password_typed is false, the password field may
// hold just the placeholder asterisks, so the two must be read together.
PreferenceControls PreferencesDialog::controls() const {
  PreferenceControls c;
  c.title_caption = Utf8(title_caption_box_->text());
  c.artist_caption = Utf8(artist_caption_box_->text());
  c.hide_personal_rating = hide_personal_rating_check_->isChecked();
  c.hide_rated = hide_rated_check_->isChecked();
  c.auto_sort_on_header_change = auto_sort_header_check_->isChecked();
  c.auto_sort_on_build = auto_sort_build_check_->isChecked();
  c.currency = Utf8(currency_combo_->currentText());
  c.reset_on_list_return = reset_on_list_return_check_->isChecked();
  c.reset_after_search_list = reset_after_search_list_check_->isChecked();
  c.reset_on_library_open = reset_on_library_open_check_->isChecked();
  c.view_mode_may_lend = view_mode_lending_check_->isChecked();
  c.network_mode = net_enable_check_->isChecked();
  c.password_at_startup = password_at_startup_check_->isChecked();
  c.password_for_edit = password_for_edit_check_->isChecked();
  c.password_typed = password_typed_;
  c.password = Utf8(password_box_->text());
  // The label is the one place where a newly picked library is kept until Save, hence reading it
  // back from there.
  c.default_library = Utf8(default_library_label_->text());
  return c;
}

// Passing the event on to the base class leaves the box's own focus handling intact; the filter
// merely adds the locking.
bool PreferencesDialog::eventFilter(QObject* watched, QEvent* event) {
  // Locking keeps the typed text and password_typed_ as they are. FocusOut also arrives when
  // another window becomes active, after which CHANGE must be pressed again to go on typing.
  if (watched == password_box_ && event->type() == QEvent::FocusOut) password_box_->setReadOnly(true);
  return QDialog::eventFilter(watched, event);
}

// Asks for the current password first if one is set; with none set the box opens at once. The
// check is made against the stored settings, so a new password typed but not yet saved does not
// count as the current one.
void PreferencesDialog::ChangePassword() {
  if (HasMasterPassword(services_.settings)) {
    std::string answer = services_.prompts.password(kCurrentPasswordPrompt, kProgramTitle);
    std::optional<std::string> ansi = Utf8ToAnsi(answer);
    // An answer that has no ANSI form counts as wrong, and testing for that first keeps the empty
    // optional from being dereferenced.
    if (!ansi || !CheckMasterPassword(services_.settings, *ansi)) {
      services_.prompts.inform(kWrongPassword);
      return;
    }
    // Removes the placeholder, or the new password would be typed onto the end of the asterisks.
    password_box_->clear();
  }
  // Unlocked after the prompt has closed: the prompt can take the focus, and the filter would lock
  // a box that had been opened and focused before it.
  password_box_->setReadOnly(false);
  password_box_->setFocus();
}

// Changes the label and not the settings, so leaving without Save drops the choice at the next
// showing.
void PreferencesDialog::ChangeDefaultLibrary() {
  FileDialogRequest request;
  request.title = kDefaultLibraryDialogTitle;
  request.filter = kLibraryFilter;
  request.must_exist = true;
  std::string chosen = services_.prompts.file_dialog(request);
  // An empty path means that no file was picked; the label keeps its text.
  if (chosen.empty()) return;
  Result<std::string> text = DefaultLibraryText(chosen, services_.working_folder);
  // When no usable text can be made of the path, the reason is shown and the earlier default
  // stays.
  if (!text.status) {
    services_.prompts.inform(text.status.message(), Icon::Exclamation);
    return;
  }
  default_library_label_->setText(QString::fromStdString(text.outcome));
}

// Row n of the box is entry n of the editor, and DeleteEntry relies on that, so the box must not
// be sorted or filtered on its own. Clearing also drops the current row.
void PreferencesDialog::ShowList(const ListControls& list) {
  list.box->clear();
  for (const std::string& entry : list.editor->entries()) list.box->addItem(UiText(entry));
}

// Asking for the new entry is left to the editor, which gets the prompts; the box is rebuilt only
// if Add reports true.
void PreferencesDialog::AddEntry(const ListControls& list) {
  if (list.editor->Add(services_.prompts)) ShowList(list);
}

void PreferencesDialog::DeleteEntry(const ListControls& list) {
  int row = list.box->currentRow();
  // Adding an entry rebuilds the box without switching Delete off, so a press can arrive with no
  // current row (-1), which must not be cast to size_t.
  if (row < 0) return;
  if (list.editor->Delete(static_cast<size_t>(row), services_.prompts)) {
    ShowList(list);
    list.remove->setEnabled(false);
  }
}

// Serves the Undo buttons and Exit alike. If Reload fails, the message is shown and the box still
// gets whatever entries the editor then holds, so the two stay in step.
void PreferencesDialog::UndoList(const ListControls& list) {
  if (Status s = list.editor->Reload(); !s) services_.prompts.inform(s.message(), Icon::Exclamation);
  ShowList(list);
  list.remove->setEnabled(false);
}

// The outcome and the status are tested separately: if the defaults are in place but an error is
// reported as well, the exit button still goes and the message still appears. The box is redrawn
// in each case.
void PreferencesDialog::RestoreList(const ListControls& list) {
  Result<bool> restored = list.editor->RestoreDefaults(services_.prompts);
  if (restored.outcome) {
    // The file has been replaced: leaving without saving can no longer undo it.
    exit_button_->hide();
    list.remove->setEnabled(false);
  }
  if (!restored.status) services_.prompts.inform(restored.status.message(), Icon::Exclamation);
  ShowList(list);
}

// If SavePreferences returns false, the dialog stays open with all edits. After a success it
// neither hides itself nor shows the main window; what follows is up to the restart callback,
// which may be unset.
void PreferencesDialog::Save() {
  if (!SavePreferences(controls(), services_.settings, media_, categories_, services_.working_folder,
                       services_.prompts))
    return;
  if (services_.request_restart) services_.request_restart();
}

// Way out for the exit button, Escape and the close box. The main window is shown before the
// dialog hides, mirroring the order in OpenPreferences.
void PreferencesDialog::Exit() {
  if (main_) {
    // The main window takes over the place the dialog was dragged to; a maximized one keeps its
    // own.
    if (!main_->isMaximized()) main_->move(pos());
    main_->show();
  }
  hide();
  // Lets the change of windows reach the screen before the lists are reloaded, which may bring up
  // a message.
  QApplication::processEvents();
  // Unsaved list edits go with the dialog.
  UndoList(media_controls_);
  // The options need no such step, since the next showing refills them from the settings.
  UndoList(category_controls_);
}

void PreferencesDialog::reject() {
  // isHidden() reflects the button's own hide() and not the visibility of the dialog around it,
  // which makes it fit to serve as the flag.
  if (exit_button_->isHidden()) return;  // a list restored: only Save is left
  Exit();
}

void PreferencesDialog::closeEvent(QCloseEvent* event) {
  // The window's close box leaves as the exit button does, unless that is gone
  // (a list restored: only Save is left).
  if (exit_button_->isHidden()) {
    event->ignore();
    return;
  }
  // Ignored although the dialog does leave: Exit hides it itself, and the object is kept for the
  // next opening. QDialog's own handler is not called, as it would go through reject() and run
  // Exit a second time.
  event->ignore();
  Exit();
}

}  // namespace vantrel
