// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A PrintSurface that keeps what was printed: per page the text lines as a
// fixed-pitch printer shows them, and every text drawn with its place and font.
// Its measures are those of a fixed-pitch font: a character 0.6 of the size wide
// (10 to the inch at 12 points), a line as high as the size (6 to the inch).
#include <optional>
#include <string>
#include <vector>

#include "common/print_surface.h"

namespace vantrel::testing {

class RecordingPrintSurface : public PrintSurface {
 public:
  struct Text {
    double x = 0, y = 0;  // inches from the paper's corner, y the line's top
    PrintFont font;
    std::string text;
  };
  struct Bar {
    double x = 0, y = 0, width = 0, height = 0;  // inches from the paper's corner
  };
  struct Page {
    // Each text at its character column; a line not ended yet is the last.
    std::vector<std::string> lines;
    std::vector<Text> texts;
    std::vector<Bar> bars;
  };
  using Document = std::vector<Page>;

  // The jobs sent by EndDocument, and the one being printed.
  std::vector<Document> documents;
  std::optional<Document> open;

  // Failures to give: the job cannot start; the n-th text drawn (from 1) fails;
  // ending the job fails.
  std::string fail_begin;
  int fail_at_draw = 0;
  std::string fail_draw = "The printer is out of paper.";
  std::string fail_finish;
  // Paper shorter than the page (0: as long as the page).
  double paper_height = 0;

  // The lines of page `number` (from 1) of the last job sent.
  const std::vector<std::string>& lines(int number = 1) const;

 protected:
  Status BeginDocument() override;
  Status StartNextPage() override;
  Status FinishDocument() override;
  void UseFont(const PrintFont& font) override { font_ = font; }
  double TextWidth(std::string_view text) const override;
  double LineHeight() const override { return font_.points / 72; }
  Status DrawText(double x, double y, std::string_view text) override;
  Status FillRect(double x, double y, double width, double height) override;
  double PaperHeight() const override;
  void OnLineEnd() override;

 private:
  void EndPendingLine();

  PrintFont font_;
  std::string line_;
  bool line_pending_ = false;
  int draws_ = 0;
};

}  // namespace vantrel::testing
