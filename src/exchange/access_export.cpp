// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/access_export.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "common/ansi_text.h"
#include "exchange/mdb/database_writer.h"
#include "exchange/mdb/header_page.h"
#include "exchange/mdb/jet_text.h"

namespace vantrel {
namespace {

// The texts ExportAccessDatabaseCommand shows, in the order it comes to them: the question first,
// then a refusal when AccessWriterPresent says no, a refusal when the library holds fewer than two
// records, and the closing message handed to TellExportResult. A Yes to the question is needed
// before anything is checked or written.
constexpr const char* kConfirmText =
    "ZOR will create an access file called ZOR.MDB in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kNoWriterText =
    "Microsoft Access 2.0 has not been installed on this computer.  ZOR needs the file MSAJT200.DLL.";
constexpr const char* kTooFewText = "You need at least 2 records for this function";
constexpr const char* kDoneText =
    "A Microsoft(R) Access database file has been created in the current directory (name: ZOR.MDB).  You'll "
    "need to use Microsoft Access to open the file...";

// The database's pages go to the output file as they are done; the few that
// depend on what follows are written over in place at the end.
class OutputPages : public jet::PageSink {
 public:
  // Only a reference is kept, so the OutputFile must outlive this object; WriteAccessDatabase
  // declares it first for that reason.
  explicit OutputPages(OutputFile& out) : out_(out) {}
  Status Append(std::string_view bytes) override { return out_.Write(bytes); }
  Status WriteAt(uint64_t offset, std::string_view bytes) override { return out_.WriteAt(offset, bytes); }

 private:
  OutputFile& out_;
};

// The stored text with each NUL a blank: readers end a text at a NUL.
void AppendField(std::string& out, std::string_view stored) {
  // Most calls can append the stored bytes as they are; a copy is made only when there is a NUL to
  // replace.
  if (std::memchr(stored.data(), '\0', stored.size()) == nullptr) {
    jet::AppendText(out, stored, true);
    return;
  }
  std::string clean(stored);
  for (char& c : clean)
    if (c == '\0') c = ' ';
  jet::AppendText(out, clean, true);
}

}  // namespace

// The columns follow the order of kAccessColumns. WriteAccessDatabase uses the same index as the
// column number of each value, so both must go on walking that one list.
std::vector<jet::Column> AccessColumns() {
  std::vector<jet::Column> out;
  for (ItemField f : kAccessColumns) {
    const ItemFieldInfo& info = FieldInfo(f);
    jet::Column c{info.name, jet::ColumnType::Text, 0, jet::kUpdatable};
    switch (info.kind) {
      case FieldKind::Text:
        // The notes are longer than a Text column may be (255 characters).
        c.type = f == ItemField::Notes ? jet::ColumnType::Memo : jet::ColumnType::Text;
        // The length is in bytes, two for each character: a field 30 wide gets 60. A Memo column
        // is given 0, its text being stored through SetLongValue.
        c.length = f == ItemField::Notes ? 0 : static_cast<uint16_t>(2 * info.width);
        c.ext_flags = jet::kCompressible;
        break;
      case FieldKind::Integer:
        c.type = jet::ColumnType::Integer;
        // The lengths of the number columns match the setters used for the rows: 2 bytes for
        // SetInt16, 4 for SetInt32, 8 for SetDouble.
        c.length = 2;
        break;
      case FieldKind::Long:
        c.type = jet::ColumnType::Long;
        c.length = 4;
        break;
      case FieldKind::Double:
        c.type = jet::ColumnType::Double;
        c.length = 8;
        break;
    }
    out.push_back(c);
  }
  return out;
}

bool AccessWriterPresent() {
  // Four bytes of the header mask and three entries of the code page table are compared with fixed
  // values, and one difference is enough for a no. Byte 0x80 is the telling entry: Windows-1252
  // has the euro sign there, U+20AC, while 0xE9 and 'A' keep their own values.
  const auto& mask = jet::HeaderMask();
  // A codec that cannot be loaded is a failed export, told when writing; one
  // that loads must give the code page's characters.
  const auto* cp = jet::Cp1252ToUtf16();
  return mask[0] == 0xB5 && mask[1] == 0x6F && mask[2] == 0x03 && mask[3] == 0x62 &&
         (cp == nullptr || ((*cp)[0x80] == 0x20AC && (*cp)[0xE9] == 0xE9 && (*cp)['A'] == 'A'));
}

Result<ExportCount> WriteAccessDatabase(Library& library, const std::filesystem::path& file, Progress& progress,
                                        double creation_date, FileOps& ops) {
  Result<ExportCount> r;
  // The texts need the codec: without it nothing is begun, not even the temporary.
  if (Status codec = AnsiCodecStatus(); !codec) {
    r.status = Status::Error("Could not write the file " + file.string() + ": " + codec.message());
    return r;
  }
  OutputFile out(file, ops);
  // From here on each failure returns before Commit, the only step that completes the output file.
  if (r.status = out.Open(); !r.status) return r;
  OutputPages pages(out);
  jet::DatabaseWriter db(kAccessTableName, AccessColumns(), creation_date, &pages);
  // Declared outside the callback so that its buffer is used again from record to record.
  std::string notes;
  {
    ProgressScope scope(progress, kExportCaption);
    // The result replaces r whole, count and status together; the later steps assign only the
    // status, so the count stays.
    r = ForEachExportRecord(library, progress, [&](const ItemRecord& record) {
      jet::RowBuilder& row = db.row();
      // One row builder serves all records, so what the last record left in it has to go first.
      row.Clear();
      for (uint16_t col = 0; col < std::size(kAccessColumns); ++col) {
        const ItemField f = kAccessColumns[col];
        switch (KindOf(f)) {
          case FieldKind::Text:
            if (f == ItemField::Notes) {
              notes.clear();
              AppendField(notes, Text(record, f));
              // A note that cannot be stored ends the callback with that failure, and its row is
              // not appended.
              if (Status s = db.SetLongValue(col, notes); !s) return s;
            } else {
              AppendField(row.Var(col), Text(record, f));
            }
            break;
          case FieldKind::Integer: row.SetInt16(col, static_cast<int16_t>(IntegerValue(record, f))); break;
          case FieldKind::Long: row.SetInt32(col, static_cast<int32_t>(IntegerValue(record, f))); break;
          case FieldKind::Double: {
            const double v = NumberValue(record, f);
            // An infinite value or a NaN is stored as 0.
            row.SetDouble(col, std::isfinite(v) ? v : 0);
            break;
          }
        }
      }
      return db.AppendRow();
    });
  }
  if (!r.status) return r;
  // Finish still writes through `pages` into the open file, so it has to come before Commit.
  if (r.status = db.Finish(); !r.status) return r;
  r.status = out.Commit();
  return r;
}

ExportResult ExportAccessDatabaseCommand(Library& library, const std::filesystem::path& folder, Prompts& prompts,
                                         Progress& progress, FileOps& ops) {
  // Any answer but Yes, a closed box included, declines.
  if (prompts.message(kConfirmText, Icon::None, Buttons::YesNo, kConfirmTitle) != Answer::Yes)
    return ExportResult::Declined;
  if (!AccessWriterPresent()) {
    prompts.inform(kNoWriterText, Icon::Stop);
    return ExportResult::Refused;
  }
  // The count is read afresh before it is tested, and a library that cannot be read is told as a
  // failure, not as one with too few records.
  if (library.RefreshRecordCount() == ReadResult::Error) {
    prompts.inform(library.ReadFailure().message(), Icon::Stop);
    return ExportResult::Failed;
  }
  if (library.record_count() < 2) {
    prompts.inform(kTooFewText);
    return ExportResult::Refused;
  }
  // The creation date is the time of this call, passed in as a value, so WriteAccessDatabase
  // itself does not read the clock.
  Result<ExportCount> r =
      WriteAccessDatabase(library, folder / kAccessFileName, progress, jet::OleDate(std::time(nullptr)), ops);
  return TellExportResult(prompts, r, kDoneText);
}

}  // namespace vantrel
