#include "ui/ui_support.h"

namespace vantrel::testing {

void QtFail(const std::string& message) { QTest::qFail(message.c_str(), __FILE__, __LINE__); }

void WriteLibrary(const std::string& path, const std::vector<std::string>& titles) {
  Library lib;
  if (!lib.OpenLibraryFile(path)) return;
  for (size_t i = 0; i < titles.size(); ++i) {
    ItemRecord r = ItemRecord::Blank();
    r.Title.set(titles[i]);
    if (i == 0) r.RecordCount = static_cast<int32_t>(titles.size());
    lib.WriteRecord(static_cast<int32_t>(i + 1), r);
  }
}

}  // namespace vantrel::testing
