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

constexpr const char* kDirections =
    "Click a DATA field, then click the corresponding ZOR field, then click MATCH.  Repeat until you've matched "
    "all the data fields you want to import.  When finished, click IMPORT.";
constexpr const char* kNotesNote = "*The NOTES field can be matched with more than one DATA field";
constexpr const char* kSelectMatchText = "Select a match in the MATCHES list to remove it.";
constexpr int kFieldRole = Qt::UserRole;
constexpr int kTargetRole = Qt::UserRole + 1;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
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
  HeadingPanel = MakeLabel(this, "HeadingPanel", "ASCII Import- Field Match");
  HeadingPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  HeadingPanel->setAlignment(Qt::AlignCenter);
  QFont heading = HeadingPanel->font();
  heading.setBold(true);
  HeadingPanel->setFont(heading);
  FileLabel = MakeLabel(this, "FileLabel", QString::fromStdString(path_.string()));

  FieldListLabel = MakeLabel(this, "FieldListLabel", " D&ATA fields in ASCII (record #1)");
  FieldList = MakeList(this, "FieldList", true);
  ZorListLabel = MakeLabel(this, "ZorListLabel", "&ZOR Fields");
  record_field_list_ = MakeList(this, "ZORLIST", true);
  MatchListLabel = MakeLabel(this, "MatchListLabel", "MA&TCHES (field route)");
  MatchList = MakeList(this, "MatchList", false);
  FieldListLabel->setBuddy(FieldList);
  ZorListLabel->setBuddy(record_field_list_);
  MatchListLabel->setBuddy(MatchList);

  MatchButton = MakeButton(this, "MatchButton", "&MATCH");
  UnmatchButton = MakeButton(this, "UnmatchButton", "&REMOVE");
  ImportButton = MakeButton(this, "ImportButton", "&IMPORT");
  QuitButton = MakeButton(this, "QuitButton", "&CANCEL");
  cant_decipher_button_ = MakeButton(this, "Command1", "^ Can't &Desipher? ^");
  MatchButton->setToolTip("Match the selected DATA field with the selected ZOR field");
  UnmatchButton->setToolTip("Take back the selected match: its DATA field and ZOR field can be matched again");
  ImportButton->setToolTip("Import every line of the file with the matches made");
  QuitButton->setToolTip("Close without importing");
  cant_decipher_button_->setToolTip("Help when the DATA fields make no sense");

  DirectionsFrame = new QGroupBox("Directions", this);
  DirectionsFrame->setObjectName("DirectionsFrame");
  auto* directions = MakeLabel(DirectionsFrame, "DirectionsLabel", kDirections);
  directions->setWordWrap(true);
  (new QVBoxLayout(DirectionsFrame))->addWidget(directions);
  NotesLabel = MakeLabel(this, "NotesLabel", kNotesNote);
  NotesLabel->setWordWrap(true);

  // How the file's bytes are read: found from the file, and a choice unless a
  // byte-order mark settles it.
  EncodingLabel = MakeLabel(this, "EncodingLabel", "File &encoding:");
  EncodingBox = new QComboBox(this);
  EncodingBox->setObjectName("EncodingBox");
  EncodingBox->addItem("Windows-1252 (ANSI)", static_cast<int>(CsvEncoding::Windows1252));
  EncodingBox->addItem("UTF-8 (Unicode)", static_cast<int>(CsvEncoding::Utf8));
  EncodingBox->addItem("UTF-16 little-endian (Unicode)", static_cast<int>(CsvEncoding::Utf16Le));
  EncodingBox->addItem("UTF-16 big-endian (Unicode)", static_cast<int>(CsvEncoding::Utf16Be));
  shown_encoding_ = std::max(0, EncodingBox->findData(static_cast<int>(file_.detected())));
  EncodingBox->setCurrentIndex(shown_encoding_);
  EncodingBox->setEnabled(!file_.encoding_fixed());
  EncodingBox->setToolTip("How the characters of the file are read");
  EncodingLabel->setBuddy(EncodingBox);
  // Its access key reaches it from anywhere in the window (Alt+F).
  HeaderCheck = new QCheckBox("&First line holds field names", this);
  HeaderCheck->setObjectName("HeaderCheck");
  HeaderCheck->setToolTip("When CHECKED, line 1 only names the fields and is not imported");
  HeaderLineLabel = MakeLabel(this, "HeaderLineLabel", "Field names on &line:");
  HeaderLineBox = new QSpinBox(this);
  HeaderLineBox->setObjectName("HeaderLineBox");
  HeaderLineBox->setRange(1, 9999);
  HeaderLineBox->setToolTip("The line of the file that names the fields; the lines above it are not imported");
  HeaderLineLabel->setBuddy(HeaderLineBox);
  RatingScaleCheck = new QCheckBox(this);
  RatingScaleCheck->setObjectName("RatingScaleCheck");
  RatingScaleCheck->setToolTip("When CHECKED, the ratings of the file are scaled to PERSONAL RATING's 1 to 10");
  RatingScaleCheck->setVisible(false);

  // Names found below line 1 (the menu command read the file from them).
  HeaderLineBox->setValue(static_cast<int>(std::min<int64_t>(file_.first_line(), 9999)));
  HeaderCheck->setChecked(file_.first_line() > 1);
  HeaderLineBox->setEnabled(HeaderCheck->isChecked());
  own_ = IsOwnCsvHeader(CsvFirstLineNames(file_, encoding()));
  targets_ = CsvTargetItems(services_.settings, own_);
  fillLists();

  auto* lists = new QGridLayout;
  lists->addWidget(FieldListLabel, 0, 0);
  lists->addWidget(FieldList, 1, 0);
  lists->addWidget(ZorListLabel, 0, 1);
  lists->addWidget(record_field_list_, 1, 1);
  lists->addWidget(MatchListLabel, 0, 2);
  lists->addWidget(MatchList, 1, 2);
  lists->setColumnStretch(0, 2);
  lists->setColumnStretch(2, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(EncodingLabel);
  options->addWidget(EncodingBox);
  options->addSpacing(16);
  options->addWidget(HeaderCheck);
  options->addWidget(HeaderLineLabel);
  options->addWidget(HeaderLineBox);
  options->addStretch(1);
  // Under the matches, where the scaled rating shows.
  auto* notes_row = new QHBoxLayout;
  notes_row->addWidget(NotesLabel, 1);
  notes_row->addWidget(RatingScaleCheck);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(MatchButton);
  buttons->addWidget(UnmatchButton);
  buttons->addWidget(ImportButton);
  buttons->addWidget(cant_decipher_button_);
  buttons->addStretch(1);
  buttons->addWidget(QuitButton);
  auto* top = new QVBoxLayout(this);
  top->addWidget(HeadingPanel);
  top->addWidget(FileLabel);
  top->addLayout(lists, 1);
  top->addLayout(notes_row);
  top->addLayout(options);
  top->addWidget(DirectionsFrame);
  top->addLayout(buttons);
  resize(760, 480);

  // Tab runs as the window reads: the three lists, the options under them, the buttons.
  QWidget* order[] = {
      FieldList,        record_field_list_, MatchList,     EncodingBox,  HeaderCheck,           HeaderLineBox,
      RatingScaleCheck, MatchButton,        UnmatchButton, ImportButton, cant_decipher_button_, QuitButton};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  // The button the keyboard is on is plainly marked, not by the style's faint frame alone.
  setStyleSheet("QPushButton:focus { border: 2px solid palette(highlight); border-radius: 3px; padding: 4px 12px;"
                " background: palette(button); }");

  connect(MatchButton, &QPushButton::clicked, this, [this] { MatchFields(); });
  connect(UnmatchButton, &QPushButton::clicked, this, [this] { RemoveMatch(); });
  connect(MatchList, &QListWidget::itemDoubleClicked, this, [this] { RemoveMatch(); });
  connect(HeaderCheck, &QCheckBox::toggled, this, [this] { headerChosen(); });
  connect(HeaderLineBox, &QSpinBox::editingFinished, this, [this] { headerLineChosen(); });
  connect(RatingScaleCheck, &QCheckBox::toggled, this, [this] { ratingScaleChosen(); });
  connect(ImportButton, &QPushButton::clicked, this, [this] { ImportMatchedFile(); });
  connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(cant_decipher_button_, &QPushButton::clicked, this,
          [this] { services_.prompts.inform(kCsvHelpText, Icon::Information); });
  connect(EncodingBox, &QComboBox::currentIndexChanged, this, [this] { encodingChosen(); });
}

void AsciiForm::fillLists() {
  made_.clear();
  if (HeaderCheck->isChecked()) proposeMatches();
  showMatches();
}

void AsciiForm::showMatches() {
  std::vector<bool> field_used(static_cast<size_t>(file_.field_count()) + 1, false);
  std::vector<bool> target_used(kCsvTargetCount, false);
  MatchList->clear();
  for (const Made& m : made_) {
    field_used[static_cast<size_t>(m.match.data_field)] = true;
    if (m.match.target != CsvTarget::Notes) target_used[static_cast<size_t>(m.match.target)] = true;
    auto* entry = new QListWidgetItem(
        UiText(CsvMatchEntry(m.match.data_field, targets_[static_cast<size_t>(m.match.target)].caption +
                                                     std::string(CsvScaleSuffix(m.match.scale)))),
        MatchList);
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
  FieldList->clear();
  for (int32_t k = 1; k <= file_.field_count(); ++k) {
    if (field_used[static_cast<size_t>(k)]) continue;
    auto* item = new QListWidgetItem(FieldList);
    item->setData(kFieldRole, static_cast<int>(k));
  }
  fillFieldList();
  showRatingScale();
  // Keyboard users start at the first field of each list; nothing is selected yet.
  FieldList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  record_field_list_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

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
  HeaderLineBox->setEnabled(HeaderCheck->isChecked());
  // Without names the file is read from line 1; with them, from their line.
  const int64_t line = HeaderCheck->isChecked() ? HeaderLineBox->value() : 1;
  if (line != file_.first_line()) {
    if (!readFrom(line)) {
      const QSignalBlocker quiet(HeaderCheck);
      HeaderCheck->setChecked(!HeaderCheck->isChecked());
      HeaderLineBox->setEnabled(HeaderCheck->isChecked());
      return;
    }
    fillLists();
    return;
  }
  if (HeaderCheck->isChecked()) {
    proposeMatches();
  } else {
    // Line 1 is a record again: its names route nothing the user did not match.
    std::erase_if(made_, [](const Made& m) { return m.proposed; });
  }
  showMatches();
}

void AsciiForm::encodingChosen() {
  const CsvEncoding chosen = encoding();
  if (!SameLayout(chosen, read_as_)) {
    // Another layout splits the file into other fields: line 1 is read again.
    CsvFile first;
    if (Status s = first.ReadFirst(path_, chosen, HeaderCheck->isChecked() ? HeaderLineBox->value() : 1); !s) {
      services_.prompts.inform(s.message(), Icon::Stop);
      const QSignalBlocker quiet(EncodingBox);
      EncodingBox->setCurrentIndex(shown_encoding_);
      return;
    }
    const bool same_fields = first.field_count() == file_.field_count();
    file_ = std::move(first);
    read_as_ = chosen;
    survey_.reset();
    // The matches made name data fields of the old reading.
    if (!same_fields) fillLists();
  }
  shown_encoding_ = EncodingBox->currentIndex();
  survey_.reset();
  fillFieldList();
}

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
  checked_ = encoding();
  survey_.reset();
  own_ = IsOwnCsvHeader(CsvFirstLineNames(file_, encoding()));
  targets_ = CsvTargetItems(services_.settings, own_);
  const QSignalBlocker quiet(HeaderLineBox);
  HeaderLineBox->setValue(static_cast<int>(std::min<int64_t>(file_.first_line(), 9999)));
  return true;
}

void AsciiForm::headerLineChosen() {
  if (!HeaderCheck->isChecked() || HeaderLineBox->value() == file_.first_line()) return;
  if (!readFrom(HeaderLineBox->value())) {
    const QSignalBlocker quiet(HeaderLineBox);
    HeaderLineBox->setValue(static_cast<int>(std::min<int64_t>(file_.first_line(), 9999)));
    return;
  }
  fillLists();
}

const CsvSurvey& AsciiForm::survey() {
  if (!survey_) {
    survey_.emplace();
    // A file that cannot be read again proposes from its names alone.
    if (!SurveyCsvFile(path_, encoding(), file_.first_line(), *survey_)) {
      survey_.emplace();
      survey_->names = CsvFirstLineNames(file_, encoding());
    }
  }
  return *survey_;
}

CsvScale AsciiForm::suggestedScale(int32_t k) {
  if (!HeaderCheck->isChecked()) return CsvScale::None;
  const CsvSurvey& s = survey();
  if (!s.values_known || k < 1 || static_cast<size_t>(k) > s.columns.size()) return CsvScale::None;
  return ProposeRatingScale(s.columns[static_cast<size_t>(k - 1)]);
}

void AsciiForm::showRatingScale() {
  const auto rating = std::find_if(made_.begin(), made_.end(),
                                   [](const Made& m) { return m.match.target == CsvTarget::PersonalRating; });
  const CsvScale scale = rating == made_.end() || own_ ? CsvScale::None : suggestedScale(rating->match.data_field);
  const QSignalBlocker quiet(RatingScaleCheck);
  RatingScaleCheck->setVisible(scale != CsvScale::None);
  if (scale == CsvScale::None) return;
  std::string caption = CsvScaleText(scale);
  caption[0] = 'R';
  RatingScaleCheck->setText(UiText(caption + " (" + std::string(CsvScaleSuffix(scale)) + ")"));
  RatingScaleCheck->setChecked(rating->match.scale != CsvScale::None);
}

void AsciiForm::ratingScaleChosen() {
  for (Made& m : made_)
    if (m.match.target == CsvTarget::PersonalRating)
      m.match.scale = RatingScaleCheck->isChecked() ? suggestedScale(m.match.data_field) : CsvScale::None;
  showMatches();
}

CsvEncoding AsciiForm::encoding() const { return static_cast<CsvEncoding>(EncodingBox->currentData().toInt()); }

void AsciiForm::fillFieldList() {
  // The texts as they would be stored, so a "?" shows before the import.
  for (int i = 0; i < FieldList->count(); ++i) {
    QListWidgetItem* item = FieldList->item(i);
    const int k = item->data(kFieldRole).toInt();
    const std::string_view field = file_.FirstField(static_cast<size_t>(k - 1));
    const std::optional<std::string> formula = CsvFormulaText(field);
    item->setText(UiText(CsvFieldEntry(k, AnsiText(formula ? *formula : field, encoding()))));
  }
}

void AsciiForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous() || centred_) return;
  centred_ = true;
  services_.tooltips.setEnabled(services_.settings.PopupHelp);
  CenterOnScreen(this);
}

void AsciiForm::MatchFields() {
  const QList<QListWidgetItem*> field = FieldList->selectedItems();
  const QList<QListWidgetItem*> target = record_field_list_->selectedItems();
  if (field.size() != 1 || target.size() != 1) {
    services_.prompts.inform(kCsvSelectBothText, Icon::Stop);
    return;
  }
  const int k = field[0]->data(kFieldRole).toInt();
  const auto t = static_cast<CsvTarget>(target[0]->data(kTargetRole).toInt());
  // NOTES may take any number of data fields; every other record field one.
  made_.push_back({{k, t}, false});
  showMatches();
}

void AsciiForm::RemoveMatch() {
  const int row = MatchList->currentRow();
  if (row < 0 || !MatchList->item(row)->isSelected()) {
    services_.prompts.inform(kSelectMatchText, Icon::Information);
    return;
  }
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
  Result<CsvImportCount> result;
  {
    // This window is disabled and the busy window up until the new library is in place.
    BusyScope busy(this);
    CsvImportRequest q{services_.library, path_, matches, encoding(), HeaderCheck->isChecked(),
                       // A ragged file was accepted before the window opened, as it
                       // reads in that layout.
                       SameLayout(encoding(), checked_), services_.progress,
                       [&prompts](int32_t n) { return prompts.confirm_destructive(CsvUnmappableQuestion(n)); }};
    q.first_line = file_.first_line();
    q.own_file = own_ && HeaderCheck->isChecked();
    result = ImportCsvRecords(q);
  }
  if (!result.status) {
    // Nothing was written: the user may change the choices and try again.
    if (!result.status.told()) prompts.inform(result.status.message(), Icon::Stop);
    return;
  }
  imported_ = true;
  // The report names the file's columns and the captions in Windows-1252; the prompts take UTF-8.
  report_ = AnsiToUtf8(CsvImportReport(result.outcome, services_.settings));
  accept();
}

}  // namespace vantrel
