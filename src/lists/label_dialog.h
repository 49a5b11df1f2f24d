#pragma once
// The label dialog (PLabelForm): the layout of the labels, read from
// ZORLABEL.CFG when it opens and saved there before each print.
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
  // The save (a failure is told, the print still runs), the layout check, then
  // the labels on `surface`. True when printed.
  bool printOn(PrintSurface& surface);

  std::array<QComboBox*, 3> line_content_boxes_{};
  TypedCombo* FontBox = nullptr;
  QLineEdit* MaxCharsBox = nullptr;
  QLineEdit* FromLeftBox = nullptr;
  QLineEdit* BetweenColumnsBox = nullptr;
  QLineEdit* FromTopBox = nullptr;
  QLineEdit* BetweenRowsBox = nullptr;
  QComboBox* RowsBox = nullptr;
  QComboBox* ColumnsBox = nullptr;
  std::array<QRadioButton*, 2> SheetOption{};
  QPushButton* PrintButton = nullptr;
  QPushButton* PreviewButton = nullptr;
  QPushButton* QuitButton = nullptr;

 private:
  bool layoutFits();
  void save();
  void print();
  void preview();

  Services& services_;
};

}  // namespace vantrel
