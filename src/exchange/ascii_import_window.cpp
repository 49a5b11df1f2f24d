// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ascii_import_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string_view>

#include "common/ansi_text.h"
#include "common/timing_marks.h"
#include "exchange/csv_header_match.h"
#include "platform/accessible_names.h"
#include "platform/busy_window.h"
#include "platform/tooltip_switch.h"
#include "platform/ui_text.h"

namespace vantrel {
namespace {

// Carries the comma-delimited import from the menu item to the closing message. The command asks
// for a file, has it checked, and passes the file as read to a modal window. In that window
// `made_` holds the truth: matching, removing, proposing and scaling edit it, and `showMatches`
// rebuilds the three lists from it. Choosing another encoding or another names line may read the
// file again, drops the cached survey, and clears the matches when their field numbers no longer
// hold. IMPORT hands a copy of the matches to the importer, and only a success sets `imported_`
// and closes the window, which the command checks afterwards.
constexpr const char* kDirections =
    "Click a DATA field, then click the corresponding ZOR field, then click MATCH.  Repeat until you've matched "
    "all the data fields you want to import.  When finished, click IMPORT.";
constexpr const char* kNotesNote = "*The NOTES field can be matched with more than one DATA field";
constexpr const char* kSelectMatchText = "Select a match in the MATCHES list to remove it.";
// List items carry what they stand for in these roles: the data field's number, counted from 1,
// and the `CsvTarget` value as an int. The handlers read them back from there, so neither the
// shown text nor the row needs to be parsed.
constexpr int kFieldRole = Qt::UserRole;
constexpr int kTargetRole = Qt::UserRole + 1;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Qt makes push buttons inside a dialog auto-default, so Enter in a list or in the line box
  // would click one of them. Turned off, Enter is left to the control that has the focus.
  b->setAutoDefault(false);
  return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  return l;
}

// The white lists the user picks from.
QListWidget* MakeList(QWidget* parent, const char* name, bool white) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  if (white) list->setStyleSheet("QListWidget { background: white; color: black; }");
  return list;
}

}  // namespace

AsciiImportResult ImportCommaDelimitedCommand(Services& services, QWidget* main,
                                              const std::function<void()>& forget_list,
                                              const std::function<void()>& replaced) {
  FileDialogRequest request;
  request.title = kCsvDialogTitle;
  request.filter = kCsvDialogFilter;
  request.must_exist = true;
  const std::string chosen = services.prompts.file_dialog(request);
  if (chosen.empty()) return AsciiImportResult::NotStarted;
  // The path chosen here is the one the window imports: nothing reads the
  // dialog again later.
  const std::filesystem::path path(chosen);
  CsvFile file;
  if (OpenCsvForImport(path, services.library, services.prompts, file) != CsvOpenOutcome::Ready)
    return AsciiImportResult::NotStarted;
  // Called only after the checks have passed, so a file that is turned down leaves the record list
  // alone. It has already run when the user then cancels the window, so a caller that gets
  // Cancelled no longer has its list. Either callback may be empty.
  if (forget_list) forget_list();
  AsciiForm form(services, path, file, main);
  form.exec();
  if (!form.imported()) return AsciiImportResult::Cancelled;
  if (replaced) replaced();
  services.prompts.inform(form.report(), Icon::Information);
  return AsciiImportResult::Imported;
}

AsciiForm::AsciiForm(Services& services, std::filesystem::path path, const CsvFile& file, QWidget* parent)
    : QDialog(parent),
      services_(services),
      path_(std::move(path)),
      file_(file),
      checked_(file.detected()),
      read_as_(file.detected()) {
  setObjectName("AsciiForm");
  setWindowTitle("ZOR - ASCII IMPORT");
  setModal(true);
  buildControls();
  NameControls(this);
}

void AsciiForm::buildControls() {
  heading_panel_ = MakeLabel(this, "HeadingPanel", "ASCII Import- Field Match");
  heading_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  heading_panel_->setAlignment(Qt::AlignCenter);
  QFont heading = heading_panel_->font();
  heading.setBold(true);
  heading_panel_->setFont(heading);
  file_label_ = MakeLabel(this, "FileLabel", QString::fromStdString(path_.string()));

  field_list_label_ = MakeLabel(this, "FieldListLabel", " D&ATA fields in ASCII (record #1)");
  field_list_ = MakeList(this, "FieldList", true);
  record_field_list_label_ = MakeLabel(this, "ZorListLabel", "&ZOR Fields");
  record_field_list_ = MakeList(this, "ZORLIST", true);
  match_list_label_ = MakeLabel(this, "MatchListLabel", "MA&TCHES (field route)");
  match_list_ = MakeList(this, "MatchList", false);
  // The buddy is where the label's access key sends the focus: Alt+A goes to the data fields,
  // Alt+Z to the record fields and Alt+T to the matches.
  field_list_label_->setBuddy(field_list_);
  record_field_list_label_->setBuddy(record_field_list_);
  match_list_label_->setBuddy(match_list_);

  match_button_ = MakeButton(this, "MatchButton", "&MATCH");
  remove_button_ = MakeButton(this, "UnmatchButton", "&REMOVE");
  import_button_ = MakeButton(this, "ImportButton", "&IMPORT");
  quit_button_ = MakeButton(this, "QuitButton", "&CANCEL");
  cant_decipher_button_ = MakeButton(this, "Command1", "^ Can't &Desipher? ^");
  match_button_->setToolTip("Match the selected DATA field with the selected ZOR field");
  remove_button_->setToolTip("Take back the selected match: its DATA field and ZOR field can be matched again");
  import_button_->setToolTip("Import every line of the file with the matches made");
  quit_button_->setToolTip("Close without importing");
  cant_decipher_button_->setToolTip("Help when the DATA fields make no sense");

  directions_frame_ = new QGroupBox("Directions", this);
  directions_frame_->setObjectName("DirectionsFrame");
  auto* directions = MakeLabel(directions_frame_, "DirectionsLabel", kDirections);
  directions->setWordWrap(true);
  (new QVBoxLayout(directions_frame_))->addWidget(directions);
  notes_label_ = MakeLabel(this, "NotesLabel", kNotesNote);
  notes_label_->setWordWrap(true);

  // How the file's bytes are read: found from the file, and a choice unless a
  // byte-order mark settles it.
  encoding_label_ = MakeLabel(this, "EncodingLabel", "File &encoding:");
  encoding_box_ = new QComboBox(this);
  encoding_box_->setObjectName("EncodingBox");
  encoding_box_->addItem("Windows-1252 (ANSI)", static_cast<int>(CsvEncoding::Windows1252));
  encoding_box_->addItem("UTF-8 (Unicode)", static_cast<int>(CsvEncoding::Utf8));
  encoding_box_->addItem("UTF-16 little-endian (Unicode)", static_cast<int>(CsvEncoding::Utf16Le));
  encoding_box_->addItem("UTF-16 big-endian (Unicode)", static_cast<int>(CsvEncoding::Utf16Be));
  // `findData` gives -1 for an encoding that is not in the box, and the `max` turns that into row
  // 0, Windows-1252. The row is remembered so that `encodingChosen` can go back to it when a new
  // choice cannot be read.
  shown_encoding_ = std::max(0, encoding_box_->findData(static_cast<int>(file_.detected())));
  encoding_box_->setCurrentIndex(shown_encoding_);
  encoding_box_->setEnabled(!file_.encoding_fixed());
  encoding_box_->setToolTip("How the characters of the file are read");
  encoding_label_->setBuddy(encoding_box_);
  // Its access key reaches it from anywhere in the window (Alt+F).
  header_check_ = new QCheckBox("&First line holds field names", this);
  header_check_->setObjectName("HeaderCheck");
  header_check_->setToolTip("When CHECKED, line 1 only names the fields and is not imported");
  header_line_label_ = MakeLabel(this, "HeaderLineLabel", "Field names on &line:");
  header_line_box_ = new QSpinBox(this);
  header_line_box_->setObjectName("HeaderLineBox");
  header_line_box_->setRange(1, 9999);
  header_line_box_->setToolTip("The line of the file that names the fields; the lines above it are not imported");
  header_line_label_->setBuddy(header_line_box_);
  rating_scale_check_ = new QCheckBox(this);
  rating_scale_check_->setObjectName("RatingScaleCheck");
  rating_scale_check_->setToolTip("When CHECKED, the ratings of the file are scaled to PERSONAL RATING's 1 to 10");
  rating_scale_check_->setVisible(false);

  // Names found below line 1 (the menu command read the file from them).
  header_line_box_->setValue(static_cast<int>(std::min<int64_t>(file_.first_line(), 9999)));
  header_check_->setChecked(file_.first_line() > 1);
  header_line_box_->setEnabled(header_check_->isChecked());
  // The order matters from here: `encoding()` reads the encoding box, which must be filled by now,
  // `targets_` depends on `own_`, and `fillLists` uses both.
  own_ = IsOwnCsvHeader(CsvFirstLineNames(file_, encoding()));
  targets_ = CsvTargetItems(services_.settings, own_);
  fillLists();

  auto* lists = new QGridLayout;
  lists->addWidget(field_list_label_, 0, 0);
  lists->addWidget(field_list_, 1, 0);
  lists->addWidget(record_field_list_label_, 0, 1);
  lists->addWidget(record_field_list_, 1, 1);
  lists->addWidget(match_list_label_, 0, 2);
  lists->addWidget(match_list_, 1, 2);
  lists->setColumnStretch(0, 2);
  lists->setColumnStretch(2, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(encoding_label_);
  options->addWidget(encoding_box_);
  options->addSpacing(16);
  options->addWidget(header_check_);
  options->addWidget(header_line_label_);
  options->addWidget(header_line_box_);
  options->addStretch(1);
  // Under the matches, where the scaled rating shows.
  auto* notes_row = new QHBoxLayout;
  notes_row->addWidget(notes_label_, 1);
  notes_row->addWidget(rating_scale_check_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(match_button_);
  buttons->addWidget(remove_button_);
  buttons->addWidget(import_button_);
  buttons->addWidget(cant_decipher_button_);
  buttons->addStretch(1);
  buttons->addWidget(quit_button_);
  auto* top = new QVBoxLayout(this);
  top->addWidget(heading_panel_);
  top->addWidget(file_label_);
  top->addLayout(lists, 1);
  top->addLayout(notes_row);
  top->addLayout(options);
  top->addWidget(directions_frame_);
  top->addLayout(buttons);
  resize(760, 480);

  // Tab runs as the window reads: the three lists, the options under them, the buttons.
  QWidget* order[] = {field_list_,    record_field_list_, match_list_,           encoding_box_,
                      header_check_,  header_line_box_,   rating_scale_check_,   match_button_,
                      remove_button_, import_button_,     cant_decipher_button_, quit_button_};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  // The button the keyboard is on is plainly marked, not by the style's faint frame alone.
  setStyleSheet("QPushButton:focus { border: 2px solid palette(highlight); border-radius: 3px; padding: 4px 12px;"
                " background: palette(button); }");

  // Connected after the starting values are set, so setting them ran no handler and read nothing
  // again.
  connect(match_button_, &QPushButton::clicked, this, [this] { MatchFields(); });
  connect(remove_button_, &QPushButton::clicked, this, [this] { RemoveMatch(); });
  connect(match_list_, &QListWidget::itemDoubleClicked, this, [this] { RemoveMatch(); });
  connect(header_check_, &QCheckBox::toggled, this, [this] { headerChosen(); });
  connect(header_line_box_, &QSpinBox::editingFinished, this, [this] { headerLineChosen(); });
  connect(rating_scale_check_, &QCheckBox::toggled, this, [this] { ratingScaleChosen(); });
  connect(import_button_, &QPushButton::clicked, this, [this] { ImportMatchedFile(); });
  connect(quit_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(cant_decipher_button_, &QPushButton::clicked, this,
          [this] { services_.prompts.inform(kCsvHelpText, Icon::Information); });
  connect(encoding_box_, &QComboBox::currentIndexChanged, this, [this] { encodingChosen(); });
}

// Starts over: every match goes, the user's own included. It is for a file read from another line
// or split into another number of fields, where the old field numbers may mean something else.
// Clearing first also lets `proposeMatches` find everything free.
void AsciiForm::fillLists() {
  made_.clear();
  if (header_check_->isChecked()) proposeMatches();
  showMatches();
}

// Matches are listed in the order of `made_`, so row i of the match list is `made_[i]`;
// `RemoveMatch` relies on this. All items are deleted and made anew, so no item pointer or
// selection survives a call.
void AsciiForm::showMatches() {
  // Data fields count from 1, so the vector has one entry more than there are fields and entry 0
  // stays unused: 5 fields take entries 1 to 5 of 6.
  std::vector<bool> field_used(static_cast<size_t>(file_.field_count()) + 1, false);
  std::vector<bool> target_used(kCsvTargetCount, false);
  match_list_->clear();
  for (const Made& m : made_) {
    field_used[static_cast<size_t>(m.match.data_field)] = true;
    if (m.match.target != CsvTarget::Notes) target_used[static_cast<size_t>(m.match.target)] = true;
    // `targets_` is indexed by the target's enum value, so it has to hold the targets in enum
    // order without gaps. Giving the list as parent also appends the item to it.
    auto* entry = new QListWidgetItem(
        UiText(CsvMatchEntry(m.match.data_field, targets_[static_cast<size_t>(m.match.target)].caption +
                                                     std::string(CsvScaleSuffix(m.match.scale)))),
        match_list_);
    entry->setData(kFieldRole, m.match.data_field);
    entry->setData(kTargetRole, static_cast<int>(m.match.target));
  }
  record_field_list_->clear();
  for (const CsvTargetItem& t : targets_) {
    if (target_used[static_cast<size_t>(t.target)]) continue;
    auto* item = new QListWidgetItem(UiText(t.caption), record_field_list_);
    item->setData(kTargetRole, static_cast<int>(t.target));
  }
  // One item per field of line 1 not yet matched.
  field_list_->clear();
  for (int32_t k = 1; k <= file_.field_count(); ++k) {
    if (field_used[static_cast<size_t>(k)]) continue;
    auto* item = new QListWidgetItem(field_list_);
    item->setData(kFieldRole, static_cast<int>(k));
  }
  // The data field items were made with only their number; this gives them their text. It works
  // from that number, so `encodingChosen` can also use it to refresh the texts without rebuilding
  // the lists.
  fillFieldList();
  showRatingScale();
  // Keyboard users start at the first field of each list; nothing is selected yet.
  field_list_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  record_field_list_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// Adds proposals to `made_` without touching what is there. If the user matched field 2 to
// PersonalRating, a proposal for field 2 is dropped and so is field 7 to PersonalRating, but field
// 7 to Notes is added even when another field already feeds Notes.
void AsciiForm::proposeMatches() {
  std::vector<bool> field_used(static_cast<size_t>(file_.field_count()) + 1, false);
  std::vector<bool> target_used(kCsvTargetCount, false);
  for (const Made& m : made_) {
    field_used[static_cast<size_t>(m.match.data_field)] = true;
    target_used[static_cast<size_t>(m.match.target)] = true;
  }
  // The user's own matches stand; a name proposes only what they left free.
  for (const CsvMatch& m : ProposeCsvMatches(survey(), services_.settings)) {
    if (field_used[static_cast<size_t>(m.data_field)]) continue;
    if (m.target != CsvTarget::Notes && target_used[static_cast<size_t>(m.target)]) continue;
    made_.push_back({m, true});
  }
}

void AsciiForm::headerChosen() {
  header_line_box_->setEnabled(header_check_->isChecked());
  // Without names the file is read from line 1; with them, from their line.
  const int64_t line = header_check_->isChecked() ? header_line_box_->value() : 1;
  if (line != file_.first_line()) {
    if (!readFrom(line)) {
      // The tick is put back because the file is still read as before. Without the blocker this
      // change would call `headerChosen` again.
      const QSignalBlocker quiet(header_check_);
      header_check_->setChecked(!header_check_->isChecked());
      header_line_box_->setEnabled(header_check_->isChecked());
      return;
    }
    fillLists();
    return;
  }
  if (header_check_->isChecked()) {
    proposeMatches();
  } else {
    // Line 1 is a record again: its names route nothing the user did not match.
    std::erase_if(made_, [](const Made& m) { return m.proposed; });
  }
  showMatches();
}

void AsciiForm::encodingChosen() {
  const CsvEncoding chosen = encoding();
  // With the same layout the fields stay where they are and only their characters read
  // differently, so the matches stand and new texts are enough.
  if (!SameLayout(chosen, read_as_)) {
    // Another layout splits the file into other fields: line 1 is read again.
    CsvFile first;
    if (Status s = first.ReadFirst(path_, chosen, header_check_->isChecked() ? header_line_box_->value() : 1); !s) {
      services_.prompts.inform(s.message(), Icon::Stop);
      const QSignalBlocker quiet(encoding_box_);
      encoding_box_->setCurrentIndex(shown_encoding_);
      return;
    }
    // Compared before the move below replaces `file_`. With an equal count the matches are kept,
    // as their field numbers still exist.
    const bool same_fields = first.field_count() == file_.field_count();
    file_ = std::move(first);
    // `checked_` is left alone on purpose: it names the encoding in which the whole file was read,
    // and here only the first line was. `ImportMatchedFile` compares the two layouts to tell the
    // importer whether ragged records were already accepted.
    read_as_ = chosen;
    survey_.reset();
    // The matches made name data fields of the old reading.
    if (!same_fields) fillLists();
  }
  shown_encoding_ = encoding_box_->currentIndex();
  // The values were surveyed in the old encoding, so the next use has to survey them again.
  survey_.reset();
  fillFieldList();
}

// Everything is read into a local file first, so a failure or a No returns before any member
// changes. On success `own_`, `targets_` and the line box follow the new reading, but `made_` and
// the lists still describe the old one: the caller must call `fillLists`.
bool AsciiForm::readFrom(int64_t line) {
  CsvFile from;
  if (Status s = from.Read(path_, encoding(), kCsvChunkSize, nullptr, line); !s) {
    services_.prompts.inform(s.message(), Icon::Stop);
    return false;
  }
  if (from.ragged_records() > 0 && services_.prompts.message(CsvRaggedQuestion(from), Icon::Exclamation,
                                                             Buttons::YesNoDefaultNo, kConfirmTitle) != Answer::Yes)
    return false;
  file_ = std::move(from);
  read_as_ = encoding();
  // The whole file has now been read in this encoding and its ragged records, if any, accepted, so
  // this becomes the checked encoding as well.
  checked_ = encoding();
  survey_.reset();
  own_ = IsOwnCsvHeader(CsvFirstLineNames(file_, encoding()));
  targets_ = CsvTargetItems(services_.settings, own_);
  const QSignalBlocker quiet(header_line_box_);
  header_line_box_->setValue(static_cast<int>(std::min<int64_t>(file_.first_line(), 9999)));
  return true;
}

void AsciiForm::headerLineChosen() {
  // The signal also comes when the focus merely passes through the box, so an unchanged number
  // must not read the file again.
  if (!header_check_->isChecked() || header_line_box_->value() == file_.first_line()) return;
  if (!readFrom(header_line_box_->value())) {
    const QSignalBlocker quiet(header_line_box_);
    // Shows the line the file is still read from, held to the box's upper limit of 9999.
    header_line_box_->setValue(static_cast<int>(std::min<int64_t>(file_.first_line(), 9999)));
    return;
  }
  fillLists();
}

const CsvSurvey& AsciiForm::survey() {
  // Surveyed on first need and kept until an encoding change or a new reading resets it. The
  // reference returned points into `survey_`, so it must not be held across such a change.
  if (!survey_) {
    survey_.emplace();
    // A file that cannot be read again proposes from its names alone.
    if (!SurveyCsvFile(path_, encoding(), file_.first_line(), *survey_)) {
      // A second `emplace` throws away whatever the failed survey had filled in before the names
      // are taken from the line already in memory.
      survey_.emplace();
      survey_->names = CsvFirstLineNames(file_, encoding());
    }
  }
  return *survey_;
}

// `k` counts from 1 while the survey's columns count from 0, so field 3 is `columns[2]`. A number
// outside the surveyed columns, unknown values or an unticked names box gives None; the unticked
// box is tested first, which spares reading the file.
CsvScale AsciiForm::suggestedScale(int32_t k) {
  if (!header_check_->isChecked()) return CsvScale::None;
  const CsvSurvey& s = survey();
  if (!s.values_known || k < 1 || static_cast<size_t>(k) > s.columns.size()) return CsvScale::None;
  return ProposeRatingScale(s.columns[static_cast<size_t>(k - 1)]);
}

void AsciiForm::showRatingScale() {
  const auto rating = std::find_if(made_.begin(), made_.end(),
                                   [](const Made& m) { return m.match.target == CsvTarget::PersonalRating; });
  // The box is offered only while some field is matched to PERSONAL RATING and its values suggest
  // a scale. For a file with the program's own header it stays hidden.
  const CsvScale scale = rating == made_.end() || own_ ? CsvScale::None : suggestedScale(rating->match.data_field);
  // The tick only mirrors the match here. Unblocked, setting it would run `ratingScaleChosen`,
  // which calls `showMatches` and so comes back to this method.
  const QSignalBlocker quiet(rating_scale_check_);
  rating_scale_check_->setVisible(scale != CsvScale::None);
  if (scale == CsvScale::None) return;
  std::string caption = CsvScaleText(scale);
  // Overwrites the first character to begin the caption with a capital, so the scale text must not
  // be empty and has to start with an r.
  caption[0] = 'R';
  rating_scale_check_->setText(UiText(caption + " (" + std::string(CsvScaleSuffix(scale)) + ")"));
  rating_scale_check_->setChecked(rating->match.scale != CsvScale::None);
}

// The choice is stored in the match itself, not read from the box at import. It therefore reaches
// the importer with the match, shows as a suffix in the match list, and goes when the match is
// removed.
void AsciiForm::ratingScaleChosen() {
  for (Made& m : made_)
    if (m.match.target == CsvTarget::PersonalRating)
      m.match.scale = rating_scale_check_->isChecked() ? suggestedScale(m.match.data_field) : CsvScale::None;
  showMatches();
}

// Taken from the box each time, so inside `encodingChosen` it is already the new choice, before
// the file has been read that way.
CsvEncoding AsciiForm::encoding() const { return static_cast<CsvEncoding>(encoding_box_->currentData().toInt()); }

void AsciiForm::fillFieldList() {
  // The texts as they would be stored, so a "?" shows before the import.
  for (int i = 0; i < field_list_->count(); ++i) {
    QListWidgetItem* item = field_list_->item(i);
    const int k = item->data(kFieldRole).toInt();
    const std::string_view field = file_.FirstField(static_cast<size_t>(k - 1));
    // When the field yields a formula text, that text is shown in place of the raw field. It is
    // held in a variable because the text passed on below may be a view into it.
    const std::optional<std::string> formula = CsvFormulaText(field);
    item->setText(UiText(CsvFieldEntry(k, AnsiText(formula ? *formula : field, encoding()))));
  }
}

void AsciiForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, as when a minimised window is restored.
  // Together with `centred_` this centres the window once, so it does not jump back after the user
  // has moved it.
  if (event->spontaneous() || centred_) return;
  centred_ = true;
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  CenterOnScreen(this);
}

void AsciiForm::MatchFields() {
  const QList<QListWidgetItem*> field = field_list_->selectedItems();
  const QList<QListWidgetItem*> target = record_field_list_->selectedItems();
  // Selection counts here, not the current row: `showMatches` sets a current row without selecting
  // it, so after each match the user has to pick both fields again.
  if (field.size() != 1 || target.size() != 1) {
    services_.prompts.inform(kCsvSelectBothText, Icon::Stop);
    return;
  }
  // Both values are copied out before `showMatches` clears the lists, which deletes the items
  // these pointers refer to.
  const int k = field[0]->data(kFieldRole).toInt();
  const auto t = static_cast<CsvTarget>(target[0]->data(kTargetRole).toInt());
  // NOTES may take any number of data fields; every other record field one.
  made_.push_back({{k, t}, false});
  showMatches();
}

void AsciiForm::RemoveMatch() {
  const int row = match_list_->currentRow();
  // A row can be current without being selected, for instance after its selection was taken off.
  // Both are required, so REMOVE never takes away a match that is not highlighted.
  if (row < 0 || !match_list_->item(row)->isSelected()) {
    services_.prompts.inform(kSelectMatchText, Icon::Information);
    return;
  }
  // Row and index agree because `showMatches` lists `made_` in order. The rebuild then puts the
  // freed data field back at its place in the file's order.
  made_.erase(made_.begin() + row);
  showMatches();
}

void AsciiForm::ImportMatchedFile() {
  TimingMark("button import");
  if (made_.empty()) {
    services_.prompts.inform(kCsvNeedMatchesText, Icon::Information);
    return;
  }
  std::vector<CsvMatch> matches;
  for (const Made& m : made_) matches.push_back(m.match);
  Prompts& prompts = services_.prompts;
  // Declared outside the block so that it outlives the busy scope: the messages below appear only
  // once the window is enabled again.
  Result<CsvImportCount> result;
  {
    // This window is disabled and the busy window up until the new library is in place.
    BusyScope busy(this);
    CsvImportRequest q{services_.library, path_, matches, encoding(), header_check_->isChecked(),
                       // A ragged file was accepted before the window opened, as it
                       // reads in that layout.
                       SameLayout(encoding(), checked_), services_.progress,
                       [&prompts](int32_t n) { return prompts.confirm_destructive(CsvUnmappableQuestion(n)); }};
    q.first_line = file_.first_line();
    q.own_file = own_ && header_check_->isChecked();
    result = ImportCsvRecords(q);
  }
  if (!result.status) {
    // Nothing was written: the user may change the choices and try again.
    if (!result.status.told()) prompts.inform(result.status.message(), Icon::Stop);
    return;
  }
  // Set before `accept()`, which ends `exec()`: the menu command then decides by `imported()` and
  // takes the report from this window. On the failing paths above the window stays open with its
  // matches.
  imported_ = true;
  // The report names the file's columns and the captions in Windows-1252; the prompts take UTF-8.
  report_ = AnsiToUtf8(CsvImportReport(result.outcome, services_.settings));
  accept();
}

}  // namespace vantrel
