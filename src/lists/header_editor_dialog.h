// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The column header editor (HeaderForm): field, width and trailing spaces of the
// eight columns of the header in force.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <functional>
#include <string>

#include "common/prompts.h"
#include "lists/header_layout.h"
#include "storage/settings.h"

namespace vantrel {

class HeaderEditorDialog : public QDialog {
 public:
  // `header` is 1..7; ZOR.CFG is written into `settings_dir` on save.
  HeaderEditorDialog(Settings& settings, int header, Prompts& prompts, std::string settings_dir,
                     QWidget* parent = nullptr);

  // Run after the settings are saved (the list window rebuilds its headers and lines).
  void setOnSaved(std::function<void()> saved) { on_saved_ = std::move(saved); }
  const HeaderLayout& layout() const { return layout_; }

 private:
  struct ColumnControls {
    QComboBox* field_box = nullptr;
    QLabel* column_width = nullptr;
    QToolButton* narrower_button = nullptr;
    QToolButton* wider_button = nullptr;
    QLabel* trailing_spaces = nullptr;
    QToolButton* fewer_spaces_button = nullptr;
    QToolButton* more_spaces_button = nullptr;
    QLabel* min_width = nullptr;
    QLabel* max_width = nullptr;
    QLabel* total_width = nullptr;
  };

  QWidget* buildColumn(int j);
  void refresh();
  void save();

  Settings& settings_;
  Prompts& prompts_;
  std::string dir_;
  HeaderLayout layout_;
  std::function<void()> on_saved_;
  std::array<ColumnControls, kListColumns> columns_;
  QLabel* grand_total_ = nullptr;
  QLabel* header_panel_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QPushButton* quit_button_ = nullptr;
};

}  // namespace vantrel
