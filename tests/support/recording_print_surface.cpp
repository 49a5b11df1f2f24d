// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_print_surface.h"

#include <cmath>
#include <stdexcept>

namespace vantrel::testing {

// Keeps each print job as exact text and bar placements and also as plain text lines.
// BeginDocument opens a document with one page, DrawText fills line_, and a line, page or document
// end moves that line onto the open page. FinishDocument then moves the document to documents,
// where lines() reads the last one.
const std::vector<std::string>& RecordingPrintSurface::lines(int number) const {
  if (documents.empty() || number < 1 || number > static_cast<int>(documents.back().size()))
    throw std::out_of_range("no page " + std::to_string(number) + " was sent");
  return documents.back()[number - 1].lines;
}

Status RecordingPrintSurface::BeginDocument() {
  if (!fail_begin.empty()) return Status::Error(fail_begin);
  open = Document{Page{}};
  draws_ = 0;
  return Status::Ok();
}

Status RecordingPrintSurface::StartNextPage() {
  EndPendingLine();
  open->push_back(Page{});
  return Status::Ok();
}

Status RecordingPrintSurface::FinishDocument() {
  EndPendingLine();
  // Stored before fail_finish is tested, so a job whose end fails is still kept.
  documents.push_back(std::move(*open));
  open.reset();
  if (!fail_finish.empty()) return Status::Error(fail_finish);
  return Status::Ok();
}

double RecordingPrintSurface::TextWidth(std::string_view text) const {
  // At 12 points a character is 0.6 * 12 / 72 = 0.1 inch wide.
  return static_cast<double>(text.size()) * 0.6 * font_.points / 72;
}

Status RecordingPrintSurface::DrawText(double x, double y, std::string_view text) {
  if (++draws_ == fail_at_draw) return Status::Error(fail_draw);
  Page& page = open->back();
  page.texts.push_back({x, y, font_, std::string(text)});
  const double from_origin = x - page_setup().left;
  // With 12 points and a left margin of 1 inch, x = 1.5 gives column 5; text left of the margin
  // goes to column 0.
  const auto column = static_cast<size_t>(std::max(0L, std::lround(from_origin / TextWidth(" "))));
  // Padding comes first because replace() throws when column lies past the end.
  if (line_.size() < column) line_.resize(column, ' ');
  line_.replace(column, text.size(), text);
  line_pending_ = true;
  return Status::Ok();
}

Status RecordingPrintSurface::FillRect(double x, double y, double width, double height) {
  open->back().bars.push_back({x, y, width, height});
  return Status::Ok();
}

double RecordingPrintSurface::PaperHeight() const { return paper_height > 0 ? paper_height : page_setup().height; }

void RecordingPrintSurface::OnLineEnd() {
  // Set even when nothing was drawn, so that an empty line is recorded too.
  line_pending_ = true;
  EndPendingLine();
}

void RecordingPrintSurface::EndPendingLine() {
  if (!line_pending_ || !open) return;
  open->back().lines.push_back(line_);
  line_.clear();
  line_pending_ = false;
}

}  // namespace vantrel::testing
