// SPDX-License-Identifier: GPL-3.0-or-later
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

  QGroupBox* primary_frame_ = nullptr;
  QRadioButton* title_option_ = nullptr;
  QRadioButton* artist_option_ = nullptr;
  QRadioButton* category_option_ = nullptr;
  QRadioButton* rating_option_ = nullptr;
  QRadioButton* media_type_option_ = nullptr;
  QRadioButton* catalog_number_option_ = nullptr;
  QCheckBox* secondary_sort_check_ = nullptr;
  QGroupBox* secondary_frame_ = nullptr;
  QRadioButton* secondary_title_option_ = nullptr;
  QRadioButton* secondary_artist_option_ = nullptr;
  QRadioButton* secondary_media_type_option_ = nullptr;
  QGroupBox* order_frame_ = nullptr;
  QRadioButton* forward_option_ = nullptr;
  QRadioButton* reverse_option_ = nullptr;
  QGroupBox* attention_frame_ = nullptr;
  QPushButton* start_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;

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
