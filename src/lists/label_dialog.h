// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The label dialog (PLabelForm): the layout of the labels, read from
// ZORLABEL.CFG when it opens and saved there before each print; whether the
// labels carry barcodes is kept beside it in vantrel-labels.cfg.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "lists/labels.h"
#include "platform/services.h"
#include "platform/typed_combo.h"

namespace vantrel {

// Opens the dialog over the list window; it returns when the dialog closes.
void OpenLabelDialog(Services& services, QWidget* list_window);

class LabelDialog : public QDialog {
  Q_OBJECT
 public:
  LabelDialog(Services& services, QWidget* parent = nullptr);

  // The layout as the controls hold it.
  LabelSettings labelSettings() const;
  void setLabelSettings(const LabelSettings& s);
  LabelExtras labelExtras() const;
  // The save (a failure is told, the print still runs), the layout check, then
  // the labels on `surface`. True when printed.
  bool printOn(PrintSurface& surface);

  std::array<QComboBox*, 3> line_content_boxes_{};
  TypedCombo* font_box_ = nullptr;
  QLineEdit* max_chars_box_ = nullptr;
  QLineEdit* from_left_box_ = nullptr;
  QLineEdit* between_columns_box_ = nullptr;
  QLineEdit* from_top_box_ = nullptr;
  QLineEdit* between_rows_box_ = nullptr;
  QComboBox* rows_box_ = nullptr;
  QComboBox* columns_box_ = nullptr;
  std::array<QRadioButton*, 2> sheet_options_{};
  QCheckBox* barcode_box_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QPushButton* preview_button_ = nullptr;
  QPushButton* quit_button_ = nullptr;

 private:
  bool layoutFits();
  void save();
  void print();
  void preview();

  Services& services_;
};

}  // namespace vantrel
