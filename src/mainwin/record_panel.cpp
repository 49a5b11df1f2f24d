// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/record_panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/ansi_text.h"
#include "platform/form_controls.h"
#include "platform/read_only_look.h"
#include "platform/ui_text.h"

namespace vantrel {

// Lays out one record's controls in a four-column grid and carries their texts to and from
// RecordFields. The constructor creates the controls first and then fills enter_order_, which the
// tab order, typingControls and the Enter handling in eventFilter read. setChoices refills the
// lists and empties the combo boxes, so a record's texts have to be shown after it. User edits to
// the notes pass through keepNotesWithinLimit, while show loads them with that signal blocked.
// setEditable switches typing on and off and leaves the texts alone.
RecordPanel::RecordPanel(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(5);

  auto* media_frame = new QGroupBox("Media Type", this);
  media_type_ = EditableCombo("MTCombo", media_frame);
  media_type_->setToolTip("MEDIA TYPE(format).  Choose from list or enter your own.");
  (new QVBoxLayout(media_frame))->addWidget(media_type_);
  auto* catalog_frame = new QGroupBox("Catalog Number", this);
  catalog_number_ = TextBox("CatalogNumberBox", ItemField::Catalog_Number, catalog_frame);
  catalog_number_->setToolTip("CATALOG NUMBER (read Owners Manual for details)");
  (new QVBoxLayout(catalog_frame))->addWidget(catalog_number_);
  grid->addWidget(media_frame, 0, 0, 1, 2);
  grid->addWidget(catalog_frame, 0, 2, 1, 2);

  category_ = EditableCombo("CategoryBox", this);
  category_->setToolTip("CATEGORY.  Choose from list or enter your own.");
  grid->addWidget(Caption("CATEGORY:", this, QString(), category_), 1, 0);
  grid->addWidget(category_, 1, 1, 1, 3);

  title_ = TextBox("TitleBox", ItemField::Title, this);
  title_caption_ = Caption("TITLE:", this, "TitleLabel", title_);
  title_->setToolTip("Descriptive name of item");
  grid->addWidget(title_caption_, 2, 0);
  grid->addWidget(title_, 2, 1, 1, 3);

  artist_ = TextBox("ArtistBox", ItemField::Artist, this);
  artist_caption_ = Caption("ARTIST(S):", this, "ArtistLabel", artist_);
  artist_->setToolTip("Artist(s), Creator, Author, Manufacturer, or any contributors to title");
  grid->addWidget(artist_caption_, 3, 0);
  grid->addWidget(artist_, 3, 1, 1, 3);

  rated_ = EditableCombo("RatedBox", this);
  rated_->setToolTip("INDUSTRY RATING. Choose from list or enter your own. (may not apply)");
  rated_caption_ = Caption("RATED:", this, "RatedLabel", rated_);
  rating_ = EditableCombo("RatingBox", this);
  rating_caption_ = Caption("PERSONAL RATING:", this, "RatingLabel", rating_);
  rating_->setToolTip("Your PERSONAL RATING (scale from 1-10)");
  grid->addWidget(rated_caption_, 4, 0);
  grid->addWidget(rated_, 4, 1);
  grid->addWidget(rating_caption_, 4, 2);
  grid->addWidget(rating_, 4, 3);

  // The quantity and value boxes pass 0 where the other text boxes pass an ItemField. Whether
  // their texts are numbers is checked only on storing, in Convert.
  quantity_ = TextBox("QuantityInSetBox", 0, this);
  quantity_->setToolTip("QUANTITY of MEDIA for this TITLE. (Example:  a double CD set would be 2)");
  value_ = TextBox("ValueBox", 0, this);
  value_->setToolTip("VALUE of this item");
  value_caption_ = Caption("VALUE $:", this, "ValueLabel", value_);
  grid->addWidget(Caption("QUANTITY IN SET:", this, QString(), quantity_), 5, 0);
  grid->addWidget(quantity_, 5, 1);
  grid->addWidget(value_caption_, 5, 2);
  grid->addWidget(value_, 5, 3);

  dated_ = TextBox("DatedBox", ItemField::Dated, this);
  dated_->setToolTip("DATE RELEASED or copyright year. (suggested formats:  MM-DD-YYYY or YYYY)");
  location_ = TextBox("LocationBox", ItemField::Location, this);
  location_->setToolTip("Storage LOCATION. (where it is kept)");
  grid->addWidget(Caption("DATED:", this, QString(), dated_), 6, 0);
  grid->addWidget(dated_, 6, 1);
  grid->addWidget(Caption("LOCATION:", this, QString(), location_), 6, 2);
  grid->addWidget(location_, 6, 3);

  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName("NotesBox");
  notes_->setToolTip("Additional NOTES (synopsis, list of songs, keywords to search later, etc...)");
  notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without this, Tab would put a tab character into the notes instead of leaving them.
  notes_->setTabChangesFocus(true);
  auto* notes_caption = Caption("NOTES:", this, QString(), notes_);
  notes_caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(notes_caption, 7, 0);
  grid->addWidget(notes_, 7, 1, 1, 3);
  // Row 7 takes the spare height, so the notes grow with the window; columns 1 and 3 share the
  // spare width and the caption columns keep theirs.
  grid->setRowStretch(7, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  // Follows the grid row by row, left to right. The notes must stay last: eventFilter matches only
  // fields that have a successor. This has to be filled before typingControls is called below.
  enter_order_ = {media_type_, catalog_number_, category_, title_, artist_,   rated_,
                  rating_,     quantity_,       value_,    dated_, location_, notes_};
  // The filter sits on the combo boxes and on their inner line edits, so Enter is caught whichever
  // of the two receives the key.
  for (QWidget* w : typingControls()) w->installEventFilter(this);
  for (size_t i = 0; i + 1 < enter_order_.size(); ++i) QWidget::setTabOrder(enter_order_[i], enter_order_[i + 1]);
  connect(notes_, &QPlainTextEdit::textChanged, this, &RecordPanel::keepNotesWithinLimit);
}

// The notes are missing here because a QPlainTextEdit is no QLineEdit; show and setEditable treat
// them separately.
std::vector<QLineEdit*> RecordPanel::textBoxes() const {
  return {catalog_number_, title_, artist_, quantity_, value_, dated_, location_};
}

std::vector<TypedCombo*> RecordPanel::comboBoxes() const { return {media_type_, category_, rated_, rating_}; }

// Walks enter_order_ and puts a combo box's line edit right after the box itself, so the result
// can be longer than the twelve fields.
std::vector<QWidget*> RecordPanel::typingControls() const {
  std::vector<QWidget*> out;
  for (QWidget* w : enter_order_) {
    out.push_back(w);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) out.push_back(c->lineEdit());
  }
  return out;
}

// Copies the texts as they stand, without trimming or checking; that happens in Convert. Hidden
// rating boxes are read as well, so their values are not lost on storing.
RecordFields RecordPanel::fields() const {
  RecordFields f;
  f.media_type = media_type_->currentText().toStdString();
  f.catalog_number = catalog_number_->text().toStdString();
  f.category = category_->currentText().toStdString();
  f.title = title_->text().toStdString();
  f.artist = artist_->text().toStdString();
  f.rated = rated_->currentText().toStdString();
  f.rating = rating_->currentText().toStdString();
  f.quantity = quantity_->text().toStdString();
  f.value = value_->text().toStdString();
  f.dated = dated_->text().toStdString();
  f.location = location_->text().toStdString();
  f.notes = notes_->toPlainText().toStdString();
  return f;
}

void RecordPanel::show(const RecordFields& f) {
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  // Sets the text instead of picking an entry, so a value that is not in the list still shows.
  media_type_->setEditText(q(f.media_type));
  catalog_number_->setText(q(f.catalog_number));
  category_->setEditText(q(f.category));
  title_->setText(q(f.title));
  artist_->setText(q(f.artist));
  rated_->setEditText(q(f.rated));
  rating_->setEditText(q(f.rating));
  quantity_->setText(q(f.quantity));
  value_->setText(q(f.value));
  dated_->setText(q(f.dated));
  location_->setText(q(f.location));
  {
    // Without the block, loading a record would run keepNotesWithinLimit as if the user had typed
    // the text.
    QSignalBlocker block(notes_);
    notes_->setPlainText(q(f.notes));
  }
  // setText leaves the cursor at the end; moving it to 0 makes a long text show its beginning.
  for (QLineEdit* e : textBoxes()) e->setCursorPosition(0);
}

void RecordPanel::setChoices(const Settings& s, const PickLists& lists) {
  title_caption_->setText(UiText(AnsiUpper(s.TitleCaption.trimmed())) + ":");
  artist_caption_->setText(UiText(AnsiUpper(s.ArtistCaption.trimmed())) + ":");

  // The lists are emptied first, so calling this again does not pile up entries.
  media_type_->clear();
  for (const std::string& m : lists.media_types) media_type_->addItem(UiText(m));
  category_->clear();
  for (const std::string& c : lists.categories) category_->addItem(UiText(c));

  rating_->clear();
  // Highest first. There is no entry for 0, which DisplayOf shows as an empty box.
  for (int r = 10; r >= 1; --r) rating_->addItem(QString::number(r));
  rating_->setVisible(!s.HidePersonalRatingField);
  rating_caption_->setVisible(!s.HidePersonalRatingField);
  rated_->clear();
  for (const std::string& r : lists.rated) rated_->addItem(UiText(r));
  rated_->setVisible(!s.HideRatedField);
  rated_caption_->setVisible(!s.HideRatedField);

  // With "$" as the stored symbol this gives "VALUE $:".
  value_caption_->setText("VALUE " + UiText(s.CurrencySymbol.stored()) + ":");
  // The captions come from the settings; the boxes are announced by them.
  for (QLabel* caption : {title_caption_, artist_caption_, value_caption_}) {
    // The spoken name has single spaces and no final colon: "VALUE $:" becomes "VALUE $". The
    // captions need a buddy, as it is used below without a check.
    QString name = caption->text().simplified();
    if (name.endsWith(':')) name.chop(1);
    caption->buddy()->setAccessibleName(name);
  }
  // Until record 1 is shown the fields stand empty, not on a list's first entry.
  for (QComboBox* c : comboBoxes()) {
    // Adding to an empty combo box selects its first entry, so both the selection and the text are
    // reset.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
  }
}

void RecordPanel::setEditable(bool editable) {
  // View mode stores nothing, so it takes no typing either; the texts stay selectable.
  for (QLineEdit* e : textBoxes()) {
    e->setReadOnly(!editable);
    SetReadOnlyLook(e, !editable);
  }
  for (TypedCombo* c : comboBoxes()) {
    c->setReadOnly(!editable);
    SetReadOnlyLook(c, !editable);
  }
  notes_->setReadOnly(!editable);
  SetReadOnlyLook(notes_, !editable);
  // Must come after setReadOnly, which sets the interaction flags itself. For the same reason edit
  // mode needs no counterpart: setReadOnly(false) brings the editing flags back.
  if (!editable) notes_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void RecordPanel::setNewRecordTexts(const std::string* media_type, const std::string* category,
                                    const std::string* location) {
  // Null and empty differ: a pointer to an empty string clears the box.
  if (media_type) media_type_->setEditText(QString::fromStdString(*media_type));
  if (category) category_->setEditText(QString::fromStdString(*category));
  if (location) location_->setText(QString::fromStdString(*location));
}

void RecordPanel::focusMediaType() { media_type_->setFocus(Qt::OtherFocusReason); }

void RecordPanel::editMediaType() {
  focusMediaType();
  // Focus given with OtherFocusReason does not select the text, so it is done here.
  if (media_type_->lineEdit()) media_type_->lineEdit()->selectAll();
}

// Runs after the change, as QPlainTextEdit has no maximum length of its own. The cut is made at
// the end, so a paste into the middle of full notes pushes out their last characters.
void RecordPanel::keepNotesWithinLimit() {
  const std::string typed = notes_->toPlainText().toStdString();
  std::string fits = NotesWithinLimit(typed);
  // The result is a prefix of what was typed, so equal sizes mean that nothing was cut.
  if (fits.size() == typed.size()) return;
  // setPlainText would otherwise emit textChanged and call this method again.
  QSignalBlocker block(notes_);
  notes_->setPlainText(QString::fromStdString(fits));
  // setPlainText puts the cursor at the start, where further typing would land.
  notes_->moveCursor(QTextCursor::End);
}

bool RecordPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter moves on to the next field; in the notes it starts a new line.
      QObject* field = watched;
      // For a key that reached a combo box's inner line edit, the field listed in enter_order_ is
      // its parent.
      if (watched->parent() && qobject_cast<QComboBox*>(watched->parent())) field = watched->parent();
      // The bound leaves out the last entry, which is how Enter in the notes falls through to the
      // editor.
      for (size_t i = 0; i + 1 < enter_order_.size(); ++i) {
        if (enter_order_[i] == field) {
          enter_order_[i + 1]->setFocus(Qt::TabFocusReason);
          // Swallows the key, so the field being left does not act on Enter as well.
          return true;
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vantrel
