// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The export dialog (ExpListForm): LIST.TXT in one of two styles.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <array>
#include <string>

#include "common/progress.h"
#include "common/prompts.h"
#include "lists/list_export.h"
#include "lists/record_list.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

// Gathers the export choices in its controls and hands them, with the list and the library, to the
// code that writes the file. The choices live in the widgets alone: options reads them afresh at
// each call.
class ListExportDialog : public QDialog {
 public:
  // LIST.TXT is written into `directory`.
  ListExportDialog(const RecordList& list, Library& library, const Settings& settings, Prompts& prompts,
                   Progress& progress, std::string directory, QWidget* parent = nullptr);

  // The choices as the controls hold them.
  ListExportOptions options() const;

 private:
  void styleChosen();
  void exportList();

  // Borrowed, not owned: these five objects must outlive the dialog.
  const RecordList& list_;
  Library& library_;
  const Settings& settings_;
  Prompts& prompts_;
  Progress& progress_;
  std::string dir_;

  // Created in the constructor and deleted by Qt along with their parent widgets.
  QRadioButton* single_line_option_ = nullptr;
  QRadioButton* multi_line_option_ = nullptr;
  QGroupBox* fields_frame_ = nullptr;
  QGroupBox* page_frame_ = nullptr;
  // Indexed like ListExportOptions::fields; no entry is null once the constructor has run.
  std::array<QCheckBox*, kExportFieldCount> field_checks_{};
  QCheckBox* page_break_check_ = nullptr;
  QComboBox* records_per_page_box_ = nullptr;
  QPushButton* export_button_ = nullptr;
  QToolButton* quit_button_ = nullptr;
};

}  // namespace vantrel
