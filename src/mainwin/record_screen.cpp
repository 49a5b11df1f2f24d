// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/record_screen.h"

#include <cmath>
#include <optional>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "storage/item_fields.h"

namespace vantrel {

// Converts a record's stored values into screen texts and back, and does the arithmetic of the
// record counter, index bar and Go To. DisplayOf leads from the record to UTF-8 texts. Convert
// leads back, writing each field that converts and collecting a refusal for each that does not.
// FieldsIntoRecord runs it on a copy to store everything or nothing, while
// StorableFieldsIntoRecord runs it on the record itself. NotesWithinLimit counts line breaks as
// NotesForRecord will store them.
std::string RecordCounterText(int32_t current, int32_t count) {
  return "Record " + NumberText(static_cast<int64_t>(current)) + " of " + NumberText(static_cast<int64_t>(count));
}

int IndexBarPercent(int32_t current, int32_t count) {
  if (count < 1) return 0;
  // Widened to 64 bits because current * 100 would overflow 32 bits from record 21474837 on. The
  // division truncates: record 2 of 3 gives 66.
  int64_t p = static_cast<int64_t>(current) * 100 / count;
  return p < 0 ? 0 : p > 100 ? 100 : static_cast<int>(p);
}

namespace {
std::string Shown(std::string_view stored) { return AnsiToUtf8(Trim(stored)); }

// The notes keep line breaks as CR LF, the way they have always been stored;
// the window works with LF.
std::string NotesForScreen(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // CR LF and a lone CR both become one LF: "a\r\nb\rc" turns into "a\nb\nc".
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string NotesForRecord(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Adds a CR only where none precedes the LF, so text that already has CR LF is not doubled.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}
}  // namespace

RecordDisplay DisplayOf(const ItemRecord& r, int32_t current, int32_t count) {
  RecordDisplay d;
  RecordFields& f = d.fields;
  f.media_type = Shown(r.Media_Type.stored());
  f.category = Shown(r.Category.stored());
  f.catalog_number = Shown(r.Catalog_Number.stored());
  f.title = Shown(r.Title.stored());
  f.artist = Shown(r.Artist.stored());
  f.rated = Shown(r.Rated.stored());
  f.dated = Shown(r.Dated.stored());
  f.location = Shown(r.Location.stored());
  f.notes = NotesForScreen(Shown(r.Notes.stored()));
  // A rating of 0 counts as none and leaves the box empty; quantity and value do show their 0.
  f.rating = r.Personal_Rating == 0 ? std::string() : PlainNumberText(r.Personal_Rating);
  f.quantity = PlainNumberText(r.Qty_in_Set);
  f.value = PlainNumberText(r.Value);
  // Text fields never written by old versions may hold NUL bytes; show none.
  for (std::string* s : {&f.media_type, &f.category, &f.catalog_number, &f.title, &f.artist, &f.rated, &f.dated,
                         &f.location, &f.notes}) {
    std::erase(*s, '\0');
  }
  LoanDisplay& l = d.loan;
  l.on_loan = r.OnLoan();
  // When the item is not on loan, both texts stay empty, whatever the record still holds in those
  // fields.
  if (l.on_loan) {
    l.on_loan_to = Shown(r.On_Loan_To.stored());
    l.loaned_on = AnsiToUtf8(r.Loaned_On.stored());
  }
  l.last_loaned_to = Shown(r.Last_Loaned_To.stored());
  l.date_last_borrowed = AnsiToUtf8(r.Date_Last_Borrowed.stored());
  l.times_borrowed = NumberText(static_cast<int64_t>(r.Times_Borrowed));
  for (std::string* s : {&l.on_loan_to, &l.loaned_on, &l.last_loaned_to, &l.date_last_borrowed}) std::erase(*s, '\0');
  d.counter = RecordCounterText(current, count);
  d.percent = IndexBarPercent(current, count);
  return d;
}

namespace {

// Converts the texts one field at a time; a field whose text cannot be stored
// is noted with the user's message (for a command, which then stores nothing)
// and a short reason (for a system end, which stores the other fields).
struct Converter {
  // Kept in the order Convert tries the fields; FieldsIntoRecord reports the first.
  std::vector<FieldRefusal> refused;
  void refuse(const char* field, std::string reason, std::string message) {
    refused.push_back({field, std::move(reason), std::move(message)});
  }
  // An empty optional means that the refusal has already been noted, so callers only have to skip
  // the field.
  std::optional<std::string> ansi(const std::string& utf8, const char* field) {
    std::string bad;
    auto out = Utf8ToAnsi(utf8, &bad);
    if (!out)
      refuse(field, "it holds a character that cannot be stored (\"" + bad + "\")",
             std::string("The ") + field + " field holds a character that cannot be stored: \"" + bad +
                 "\".  Please change it; the record has not been saved.");
    return out;
  }
  // A number box holds one number or nothing; "$1,200.00" or "two" would
  // otherwise be stored as 0 or 1 without a word.
  std::optional<double> number(const std::string& utf8, const char* field) {
    std::optional<double> v = WholeNumericValue(utf8);
    if (!v)
      refuse(field, "\"" + utf8 + "\" is not a number",
             std::string("The ") + field +
                 " must be a number, typed without currency signs or thousands separators (\"" + utf8 +
                 "\" is not one).  Please change it; the record has not been saved.");
    return v;
  }
  std::optional<int16_t> small(const std::string& utf8, const char* field) {
    std::optional<double> v = number(utf8, field);
    // number() has noted the refusal already; returning here keeps it to one for the field.
    if (!v) return std::nullopt;
    bool out = false;
    // Catches what is a number but does not fit: "40000" passes number() and is refused here.
    int16_t r = ToInt16(*v, &out);
    if (out) {
      refuse(field, "\"" + utf8 + "\" is not a number from -32768 to 32767",
             std::string("The ") + field +
                 " must be a number from -32768 to 32767.  Please change it; the record has not been saved.");
      return std::nullopt;
    }
    return r;
  }
};

template <typename T, typename U>
void TakeIf(const std::optional<U>& v, T& into) {
  // A refused value leaves the target as it was, which is how StorableFieldsIntoRecord keeps the
  // old contents.
  if (v) into = *v;
}

template <typename Field>
void SetIf(const std::optional<std::string>& v, Field& into, bool trimmed = false) {
  if (v) into.set(trimmed ? Trim(*v) : std::string_view(*v));
}

// Goes on after a refusal, so the caller gets the full list and `r` may end up partly updated. The
// order of the calls decides which refusal comes first.
std::vector<FieldRefusal> Convert(const RecordFields& f, ItemRecord& r) {
  Converter c;
  SetIf(c.ansi(f.catalog_number, "CATALOG NUMBER"), r.Catalog_Number);
  SetIf(c.ansi(f.title, "TITLE"), r.Title);
  SetIf(c.ansi(f.artist, "ARTIST(S)"), r.Artist);
  SetIf(c.ansi(f.rated, "RATED"), r.Rated);
  SetIf(c.ansi(f.dated, "DATED"), r.Dated);
  SetIf(c.ansi(f.location, "LOCATION"), r.Location);
  // The CRs go in before the conversion, so they count towards the width of the stored field.
  SetIf(c.ansi(NotesForRecord(f.notes), "NOTES"), r.Notes);
  SetIf(c.ansi(f.media_type, "MEDIA TYPE"), r.Media_Type, true);
  SetIf(c.ansi(f.category, "CATEGORY"), r.Category, true);
  TakeIf(c.small(f.rating, "PERSONAL RATING"), r.Personal_Rating);
  TakeIf(c.small(f.quantity, "QUANTITY IN SET"), r.Qty_in_Set);
  TakeIf(c.number(f.value, "VALUE"), r.Value);
  // A member of a local is not moved on return by itself; std::move saves copying the list.
  return std::move(c.refused);
}

}  // namespace

Status FieldsIntoRecord(const RecordFields& f, ItemRecord& record) {
  // Convert writes the good fields even when others fail, so it works on a copy. Starting from the
  // record keeps what the window does not edit, such as the loan fields.
  ItemRecord r = record;
  std::vector<FieldRefusal> refused = Convert(f, r);
  if (!refused.empty()) return Status::Error(refused.front().message);
  record = r;
  return Status::Ok();
}

std::vector<FieldRefusal> StorableFieldsIntoRecord(const RecordFields& fields, ItemRecord& record) {
  return Convert(fields, record);
}

std::string NotesWithinLimit(const std::string& typed) {
  constexpr size_t kLimit = FieldWidth(ItemField::Notes);
  size_t stored = 0;
  for (size_t i = 0; i < typed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so an "é" of two bytes counts once.
    if ((c & 0xC0) == 0x80) continue;  // inside a character
    const size_t width = c == '\n' ? 2 : 1;
    // Position i is the first byte of a character, so the cut never splits one. With one place
    // left, a letter still fits but a line break, needing two, does not.
    if (stored + width > kLimit) return typed.substr(0, i);
    stored += width;
  }
  return typed;
}

int32_t IndexBarRecord(double x, double w, int32_t count) {
  // Keeps the division below from a zero width. Even an empty library gives 1 here, not 0.
  if (w <= 0 || count < 1) return 1;
  // For x = 50, w = 200 and 10 records: 0.25 * 10 + 0.5 = 3, so record 3.
  double n = std::floor(x / w * count + 0.5);
  // The limits are applied while n is still a double, since casting a value outside the int32_t
  // range is undefined.
  if (n < 1) return 1;
  if (n > count) return count;
  return static_cast<int32_t>(n);
}

int32_t GoToRecord(const std::string& answer, int32_t count) {
  double n = RoundHalfEven(NumericValue(answer));
  // Written as a negated range so that NaN is turned down too. A number past the end gives 0, not
  // the last record as on the index bar.
  if (!(n >= 1 && n <= count)) return 0;
  return static_cast<int32_t>(n);
}

}  // namespace vantrel
