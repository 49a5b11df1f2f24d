// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// IMPORT from ASCII (comma delimited): the menu command and the field-match
// window (AsciiForm). The user routes the data fields of the file's first line
// to record fields, one MATCH at a time, then IMPORT reads the whole file into
// the library (exchange/csv_import). Modal over the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exchange/csv_header_match.h"
#include "exchange/csv_import.h"
#include "platform/services.h"

namespace vantrel {

enum class AsciiImportResult { NotStarted, Cancelled, Imported };

// The File menu's "ASCII (comma delimited)" item: the file dialog, the checks
// of the chosen file and the overwrite warning, then the match window. The
// record list is forgotten once the window opens (`forget_list`); after an
// import `replaced` shows the new record 1 before "IMPORT Complete" is told.
AsciiImportResult ImportCommaDelimitedCommand(Services& services, QWidget* main,
                                              const std::function<void()>& forget_list,
                                              const std::function<void()>& replaced);

class AsciiForm : public QDialog {
  Q_OBJECT
 public:
  // `file` is the one read from `path` by the menu command's checks; the window
  // keeps its own copy (line 1 read again when another encoding is chosen).
  AsciiForm(Services& services, std::filesystem::path path, const CsvFile& file, QWidget* parent = nullptr);

  bool imported() const { return imported_; }
  // The completion message of the import (UTF-8), once imported.
  const std::string& report() const { return report_; }
  CsvEncoding encoding() const;

  QLabel* heading_panel_ = nullptr;
  QLabel* file_label_ = nullptr;
  QLabel* field_list_label_ = nullptr;
  QListWidget* field_list_ = nullptr;
  QLabel* record_field_list_label_ = nullptr;
  QListWidget* record_field_list_ = nullptr;
  QLabel* match_list_label_ = nullptr;
  QListWidget* match_list_ = nullptr;
  QPushButton* match_button_ = nullptr;
  QPushButton* remove_button_ = nullptr;
  QPushButton* import_button_ = nullptr;
  QPushButton* quit_button_ = nullptr;
  QPushButton* cant_decipher_button_ = nullptr;
  QGroupBox* directions_frame_ = nullptr;
  QLabel* notes_label_ = nullptr;
  QLabel* encoding_label_ = nullptr;
  QComboBox* encoding_box_ = nullptr;
  QCheckBox* header_check_ = nullptr;
  QLabel* header_line_label_ = nullptr;
  QSpinBox* header_line_box_ = nullptr;
  // Shown when the rating column holds 0-5 stars or 0-100 points: ticked, the
  // numbers are scaled to 1-10.
  QCheckBox* rating_scale_check_ = nullptr;

  // The buttons' work, for the window tests as for the clicks.
  void MatchFields();
  void RemoveMatch();
  void ImportMatchedFile();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  // Every data field of line 1 and every record field; no match made but
  // those proposed from the field names when line 1 holds them.
  void fillLists();
  void fillFieldList();
  // The three lists from the matches made: a data field or record field (but
  // NOTES) that is matched leaves its white list, in the order the file and
  // the record give.
  void showMatches();
  // Line 1's names just became field names, or stopped being them.
  void headerChosen();
  void proposeMatches();
  void encodingChosen();
  void headerLineChosen();
  void ratingScaleChosen();
  // The file read again with its records (and names) from `line` on; false,
  // and nothing changed, when the user declines its ragged records or it
  // cannot be read.
  bool readFrom(int64_t line);
  // The values below the names, looked at once per reading.
  const CsvSurvey& survey();
  // The scale the values of data field `k` suggest for a rating.
  CsvScale suggestedScale(int32_t k);
  void showRatingScale();

  Services& services_;
  std::filesystem::path path_;
  CsvFile file_;
  // The encoding the menu command checked the whole file in, and the one line
  // 1 was last read in.
  CsvEncoding checked_;
  CsvEncoding read_as_;
  int shown_encoding_ = 0;
  std::vector<CsvTargetItem> targets_;
  // Line 1 names exactly the seventeen fields of the program's own export.
  bool own_ = false;
  std::optional<CsvSurvey> survey_;
  struct Made {
    CsvMatch match;
    bool proposed;  // from line 1's names: taken back when the box is unticked
  };
  std::vector<Made> made_;
  bool imported_ = false;
  bool centred_ = false;
  std::string report_;
};

}  // namespace vantrel
