// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/print_surface.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {

namespace {

// Positions are sums of measured widths; this much off still counts as there.
constexpr double kSlack = 1e-9;

}  // namespace

// Whole blocks of sixteen bytes are compared first, then the bytes left over one at a time. A text
// of 20 bytes searched from 0 takes one block and then bytes 16 to 19; without SSE2 the second
// loop does it all.
size_t FindLineBreak(std::string_view text, size_t from) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
    // Bit k of the mask stands for byte k of the block, so the lowest set bit is the first break:
    // a hit at byte 5 of the block at 16 returns 21. The count of trailing zeros is undefined for
    // 0, hence the test.
    if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\r' || p[i] == '\n') return i;
  return std::string_view::npos;
}

Status PrintSurface::SetPage(const PageInches& page) {
  // Written as negated comparisons so that a NaN is refused too; the page set before stays in
  // force.
  if (!(page.width > 0) || !(page.height > 0)) return Status::Error("The printed page must have a width and a height.");
  page_ = page;
  return Status::Ok();
}

Status PrintSurface::SetFont(const PrintFont& font) {
  if (!(font.points > 0)) return Status::Error("A printer font size must be above 0.");
  Settle();  // in the font it was printed in
  font_ = font;
  UseFont(font_);
  font_given_ = true;
  return Status::Ok();
}

void PrintSurface::SetBold(bool bold) {
  PrintFont f = font_;
  f.bold = bold;
  (void)SetFont(f);  // the size is one SetFont took already
}

void PrintSurface::MoveTo(double x, double y) {
  // The new position is absolute. Left pending, the width of the last piece would be added to the
  // new x at the next Settle.
  has_unmeasured_ = false;
  x_ = x;
  y_ = y;
}

Status PrintSurface::Print(std::string_view text) {
  // Printing starts the job, even an empty line (the labels' top feed is one).
  if (Status s = Started(); !s) return s;
  size_t start = 0;
  while (true) {
    // "a\r\nb" gives the pieces "a" and "b" with one EndLine between them. A text that ends in a
    // break leaves an empty last piece, which PrintPiece passes over.
    const size_t brk = FindLineBreak(text, start);
    Status s = PrintPiece(text.substr(start, brk == std::string_view::npos ? std::string_view::npos : brk - start));
    if (!s) return s;
    if (brk == std::string_view::npos) return Status::Ok();
    EndLine();
    // CR LF is one line break.
    start = brk + (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n' ? 2 : 1);
  }
}

Status PrintSurface::PrintLine(std::string_view text) {
  Status s = Print(text);
  if (s) EndLine();
  return s;
}

void PrintSurface::MoveToColumn(int column) {
  if (!font_given_) (void)SetFont(font_);
  Settle();
  // Column 1 is x = 0, and a smaller column counts as 1. With characters 0.1 inch wide, column 11
  // is at 1.0.
  const double target = std::max(column - 1, 0) * TextWidth("0");
  if (x_ > target + kSlack) EndLine();
  x_ = target;
}

Status PrintSurface::NewPage() {
  if (Status s = Started(); !s) return s;
  if (Status s = StartNextPage(); !s) return Fail(s);
  ++page_number_;
  has_unmeasured_ = false;
  x_ = y_ = 0;
  return Status::Ok();
}

Status PrintSurface::EndDocument() {
  // The first failure is the one reported, but a job that was begun is still finished on the
  // device. Clearing failure_ afterwards lets the next print begin a new job.
  Status result = failure_;
  if (started_) {
    Status s = FinishDocument();
    if (result.ok()) result = s;
  }
  started_ = false;
  failure_ = Status::Ok();
  page_number_ = 1;
  has_unmeasured_ = false;
  x_ = y_ = 0;
  return result;
}

Status PrintSurface::Started() {
  // A failure sticks: until EndDocument each later print returns it again without reaching the
  // device.
  if (!failure_.ok()) return failure_;
  if (started_) return Status::Ok();
  if (Status s = BeginDocument(); !s) return Fail(s);
  started_ = true;
  return Status::Ok();
}

Status PrintSurface::Fail(Status status) {
  failure_ = status;
  return status;
}

Status PrintSurface::PrintPiece(std::string_view piece) {
  if (piece.empty()) return Status::Ok();
  if (!font_given_) (void)SetFont(font_);
  if (y_ > kSlack && y_ + LineHeight() > Bottom() + kSlack) {
    if (Status s = StartNextPage(); !s) return Fail(s);
    ++page_number_;
    y_ = 0;  // the line goes on at the same column
  }
  Settle();
  if (Status s = DrawText(page_.left + x_, page_.top + y_, piece); !s) return Fail(s);
  unmeasured_.assign(piece);
  has_unmeasured_ = true;
  return Status::Ok();
}

double PrintSurface::line_spacing() {
  if (!font_given_) (void)SetFont(font_);
  return LineHeight();
}

double PrintSurface::char_width() {
  if (!font_given_) (void)SetFont(font_);
  return TextWidth("0");
}

// Measured from the origin like y_, so the top margin is taken off once for the origin and once
// for the bottom: 11 inches with a top of 0.5 gives 10.
double PrintSurface::Bottom() const {
  // The bottom margin is as deep as the top one; a page shorter than the paper ends first.
  return std::min(page_.height, PaperHeight()) - 2 * page_.top;
}

Status PrintSurface::KeepTogether(double height) {
  if (Status s = Started(); !s) return s;
  if (!(y_ > kSlack && y_ + height > Bottom() + kSlack)) return Status::Ok();
  if (Status s = StartNextPage(); !s) return Fail(s);
  ++page_number_;
  y_ = 0;
  return Status::Ok();
}

Status PrintSurface::DrawBar(double dx, double width, double height) {
  if (Status s = Started(); !s) return s;
  if (!(width > 0) || !(height > 0)) return Status::Ok();
  // The bar is placed from the end of the text before it, so that width has to be added first.
  Settle();
  if (Status s = FillRect(page_.left + x_ + dx, page_.top + y_, width, height); !s) return Fail(s);
  return Status::Ok();
}

void PrintSurface::Settle() const {
  if (!has_unmeasured_) return;
  has_unmeasured_ = false;
  x_ += TextWidth(unmeasured_);
}

void PrintSurface::EndLine() {
  // LineHeight needs a font on the device, even when only empty lines have been printed. No page
  // is started here; that waits for the next piece, so a last line ending at the bottom leaves no
  // empty page behind.
  if (!font_given_) (void)SetFont(font_);
  has_unmeasured_ = false;
  x_ = 0;
  y_ += LineHeight();
  OnLineEnd();
}

}  // namespace vantrel
