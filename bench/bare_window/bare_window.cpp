// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the program's start-up: a bare Qt Widgets window of 40
// widgets (labels, fields, buttons, combo boxes and check boxes in a grid),
// shown at once. With VANTREL_TIMING naming a file it appends
// "<CLOCK_MONOTONIC ns> painted" at its first paint, as the program marks
// "record shown", and ends (bench/startup_compare.sh).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (painted_) return;
    painted_ = true;
    if (const char* file = std::getenv("VANTREL_TIMING")) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%lld painted\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(f);
      }
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.setWindowTitle("Bare window");
  auto* grid = new QGridLayout(&window);
  // 8 rows of label, field, combo box, check box and button: 40 widgets.
  for (int row = 0; row < 8; ++row) {
    grid->addWidget(new QLabel(QString("Field %1").arg(row + 1)), row, 0);
    grid->addWidget(new QLineEdit(QString("Value %1").arg(row + 1)), row, 1);
    auto* combo = new QComboBox;
    combo->addItems({"Audio CD", "Video Tape", "Book"});
    grid->addWidget(combo, row, 2);
    grid->addWidget(new QCheckBox(QString("Option %1").arg(row + 1)), row, 3);
    grid->addWidget(new QPushButton(QString("Button %1").arg(row + 1)), row, 4);
  }
  window.resize(1040, 680);
  window.show();
  return app.exec();
}
