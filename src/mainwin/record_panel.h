// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's record fields: the twelve controls of one record, their
// captions and the order Enter moves through them. It speaks in the texts of
// the fields (RecordFields) and knows nothing of the library.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "mainwin/record_screen.h"
#include "platform/typed_combo.h"
#include "storage/pick_lists.h"
#include "storage/settings.h"

namespace vantrel {

class RecordPanel : public QWidget {
  Q_OBJECT
 public:
  explicit RecordPanel(QWidget* parent = nullptr);

  RecordFields fields() const;
  using QWidget::show;
  void show(const RecordFields& fields);

  // Captions from the settings, the combo boxes' lists, the rating fields shown
  // or hidden; the fields stand empty until a record is shown.
  void setChoices(const Settings& settings, const PickLists& lists);
  // Edit mode takes typing; view mode only lets the texts be selected.
  void setEditable(bool editable);
  // Texts put on screen only (null = leave).
  void setNewRecordTexts(const std::string* media_type, const std::string* category, const std::string* location);
  void focusMediaType();
  // The focus in Media Type with its text selected, so that typing replaces it.
  void editMediaType();
  // Every control that takes typing, with the line edits inside the combo boxes.
  std::vector<QWidget*> typingControls() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QLineEdit*> textBoxes() const;
  std::vector<TypedCombo*> comboBoxes() const;
  void keepNotesWithinLimit();

  TypedCombo* media_type_ = nullptr;
  QLineEdit* catalog_number_ = nullptr;
  TypedCombo* category_ = nullptr;
  QLabel* title_caption_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLabel* artist_caption_ = nullptr;
  QLineEdit* artist_ = nullptr;
  QLabel* rated_caption_ = nullptr;
  TypedCombo* rated_ = nullptr;
  QLabel* rating_caption_ = nullptr;
  TypedCombo* rating_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  QLabel* value_caption_ = nullptr;
  QLineEdit* value_ = nullptr;
  QLineEdit* dated_ = nullptr;
  QLineEdit* location_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  std::vector<QWidget*> enter_order_;
};

}  // namespace vantrel
