#pragma once
// The sort window (SortForm): the primary key, an optional secondary key for
// records whose primary texts are equal, the order, and Start SORT. Modal over
// the main window, which shows the current record again when it closes.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "lists/library_sort.h"
#include "platform/services.h"

namespace vantrel {

// The sort window's launcher: opens it over `main` and returns when it closes.
// True when Start SORT was pressed: the records may have moved, so a built
// record list no longer holds and is to be forgotten.
bool OpenSortWindow(Services& services, QWidget* main);

class SortWindow : public QDialog {
  Q_OBJECT
 public:
  explicit SortWindow(Services& services, QWidget* parent = nullptr);

  // The keys as the controls stand (no secondary key while the box is cleared).
  SortKeys keys() const;
  bool startPressed() const { return start_pressed_; }

  QGroupBox* Frame3D2 = nullptr;  // SORT BY (primary)
  QRadioButton* tioption = nullptr;
  QRadioButton* aroption = nullptr;
  QRadioButton* catoption = nullptr;
  QRadioButton* raoption = nullptr;
  QRadioButton* meoption = nullptr;
  QRadioButton* caoption = nullptr;
  QCheckBox* SSoption = nullptr;
  QGroupBox* SSframe = nullptr;  // SECONDARY SORT
  QRadioButton* SToption = nullptr;
  QRadioButton* SAoption = nullptr;
  QRadioButton* SMoption = nullptr;
  QGroupBox* Frame3D1 = nullptr;  // SORT ORDER
  QRadioButton* aoption = nullptr;
  QRadioButton* doption = nullptr;
  QGroupBox* Frame3D3 = nullptr;  // ATTENTION
  QPushButton* Sort = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  void StartSort();

  Services& services_;
  // The options of each key in the order of kSortPrimaryFields and kSortSecondaryFields.
  std::array<QRadioButton*, kSortPrimaryFields.size()> primary_{};
  std::array<QRadioButton*, kSortSecondaryFields.size()> secondary_{};
  bool start_pressed_ = false;
  bool centred_ = false;
};

}  // namespace vantrel
