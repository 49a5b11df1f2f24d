// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printer as the printing commands see it: a page measured in inches whose
// origin the margins move, one font at a time, a current position that text
// moves on, and pages that follow each other as they fill. Text is Windows-1252,
// as the records hold it.
//
// The placing of text is worked out here once; a device (the printer, a test's
// recorder) only measures and draws what it is given.
#include <string>
#include <string_view>

#include "common/status.h"

namespace vantrel {

// `width` × `height` units of one inch (8.5 × 11, a letter page), the origin
// `left` and `top` inches inside the paper's corner.
struct PageInches {
  double width = 8.5;
  double height = 11;
  double left = 0;
  double top = 0;
};

struct PrintFont {
  std::string name = "Courier New";
  double points = 12;
  bool bold = false;
  bool operator==(const PrintFont&) const = default;
};

// Where the first carriage return or line feed at or after `from` is, npos when
// there is none. Every printed line is searched, so sixteen bytes a step
// (find_first_of calls memchr once per character).
size_t FindLineBreak(std::string_view text, size_t from = 0);

class PrintSurface {
 public:
  virtual ~PrintSurface() = default;

  // The page for what follows; refused when it has no width or height.
  Status SetPage(const PageInches& page);
  const PageInches& page_setup() const { return page_; }

  // Refused when the size is not above 0.
  Status SetFont(const PrintFont& font);
  void SetBold(bool bold);
  const PrintFont& font() const { return font_; }

  // The current position, inches right of and below the origin; (0, 0) on a new page.
  void MoveTo(double x, double y);
  double x() const {
    Settle();
    return x_;
  }
  double y() const { return y_; }

  // Prints at the current position and moves on past the text (Print) or to the
  // start of the next line (PrintLine). A carriage return or line feed in the text
  // starts a new line. A line that would reach into the bottom margin (as deep as
  // the top one) goes on a new page, unless it is the first on its page.
  Status Print(std::string_view text);
  Status PrintLine(std::string_view text = {});

  // The height of a line and the width of a character ("0") of the current font.
  double line_spacing();
  double char_width();

  // Moves to 1-based character column `column` of a fixed-pitch font; a column left
  // of the current position is reached on the next line.
  void MoveToColumn(int column);

  // Starts a new page first when a band `height` inches deep from the current
  // line would reach into the bottom margin, unless the line is the first on its page.
  Status KeepTogether(double height);
  // A bar `width` × `height` inches whose top-left corner is `dx` inches right of
  // the current position; the position does not move.
  Status DrawBar(double dx, double width, double height);

  Status NewPage();
  // Sends what was printed as one job; the next print starts another. A job with
  // nothing printed sends nothing. After a failure it ends the job and reports it.
  Status EndDocument();

  // 1 on the first page of a job.
  int page() const { return page_number_; }

 protected:
  // The device. Positions are inches from the paper's corner, `y` the top of the
  // line; measures are in inches for the font last given to UseFont.
  virtual Status BeginDocument() = 0;
  virtual Status StartNextPage() = 0;
  virtual Status FinishDocument() = 0;
  virtual void UseFont(const PrintFont& font) = 0;
  virtual double TextWidth(std::string_view text) const = 0;
  virtual double LineHeight() const = 0;
  virtual Status DrawText(double x, double y, std::string_view text) = 0;
  // A filled black rectangle, from the paper's corner.
  virtual Status FillRect(double x, double y, double width, double height) = 0;
  // Height of the paper the device prints on, when that is shorter than the page.
  virtual double PaperHeight() const { return page_.height; }
  // A line ended (by PrintLine, a line break in the text or a column move).
  virtual void OnLineEnd() {}

 private:
  Status Started();
  Status Fail(Status status);
  Status PrintPiece(std::string_view piece);
  double Bottom() const;
  void EndLine();
  // The last piece's width is measured only when something asks where it
  // ended: a line that ends after it (nearly every printed line) needs none.
  void Settle() const;

  PageInches page_;
  PrintFont font_;
  bool font_given_ = false;
  mutable double x_ = 0;
  double y_ = 0;
  mutable std::string unmeasured_;
  mutable bool has_unmeasured_ = false;
  int page_number_ = 1;
  bool started_ = false;
  Status failure_;
};

}  // namespace vantrel
