// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moving a record between the library and the main window's field texts. The
// window only copies these texts in and out of its controls.
#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"
#include "storage/item_record.h"

namespace vantrel {

// The twelve editable controls, as UTF-8 texts.
struct RecordFields {
  std::string media_type;
  std::string catalog_number;
  std::string category;
  std::string title;
  std::string artist;
  std::string rated;
  std::string rating;
  std::string quantity;
  std::string value;
  std::string dated;
  std::string location;
  std::string notes;
  bool operator==(const RecordFields&) const = default;
};

// What the loan panel shows of a record.
struct LoanDisplay {
  bool on_loan = false;  // OnLoanToBox, LoanedOnBox and DLLabel shown
  std::string on_loan_to;
  std::string loaned_on;
  std::string last_loaned_to;
  std::string date_last_borrowed;
  std::string times_borrowed;
};

struct RecordDisplay {
  RecordFields fields;
  LoanDisplay loan;
  std::string counter;  // RNlabel: "Record  1 of  1"
  int percent = 0;      // RecordNumberBox fill
};

// "Record " + NumberText(current) + " of " + NumberText(count).
std::string RecordCounterText(int32_t current, int32_t count);
int IndexBarPercent(int32_t current, int32_t count);
RecordDisplay DisplayOf(const ItemRecord& record, int32_t current, int32_t count);

// Takes the editable fields from the texts into `record` with the conversions of
// storing (media type and category trimmed, numbers by their numeric value,
// texts cut to their width). Texts Windows-1252 cannot hold, number boxes that
// hold anything but one number (or nothing), and ratings or quantities outside
// -32768..32767, are refused with a message naming the field; `record` is then
// unchanged.
Status FieldsIntoRecord(const RecordFields& fields, ItemRecord& record);

// A field whose text cannot be stored as it stands.
struct FieldRefusal {
  std::string field;    // as the messages name it: "VALUE"
  std::string reason;   // "\"$5\" is not a number"
  std::string message;  // what FieldsIntoRecord tells the user
};

// For when nobody is there to mend a field (the system ends the program):
// every field that converts is taken into `record`, each refused one keeps
// what `record` holds. Returns the refused fields.
std::vector<FieldRefusal> StorableFieldsIntoRecord(const RecordFields& fields, ItemRecord& record);

// The notes as typed (UTF-8, lines ending in LF), cut at the end to what the
// field holds: 1000 characters, a line break counting as two (CR LF).
std::string NotesWithinLimit(const std::string& typed);

// Record the index bar selects for a press at x of a bar w wide: Int(x/w*count+0.5)
// limited to 1..count.
int32_t IndexBarRecord(double x, double w, int32_t count);

// Go To: the numeric value of the answer, rounded; 0 when it names no record.
int32_t GoToRecord(const std::string& answer, int32_t count);

}  // namespace vantrel
