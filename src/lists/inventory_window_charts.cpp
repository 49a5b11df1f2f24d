// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/inventory_window_charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/ui_text.h"

namespace vantrel {
namespace {

// Draws the inventory rows as two bar charts, one of item counts above one of values, on screen
// and on a printed page. showRows turns the rows into bar sets and finds the highest count and
// value; Fill then rebuilds each chart with an axis that NiceStep scales. clear takes bars and
// axes away again, and rows_ is kept so that empty() can tell printing whether there is anything
// to draw. paint borrows the charts on screen, so a page shows what showRows last put there.
QChartView* NewView(QWidget* parent, const char* name, const QString& accessible_name) {
  auto* chart = new QChart();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  auto* view = new QChartView(chart, parent);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setAccessibleName(accessible_name);
  view->setMinimumSize(320, 220);
  return view;
}

// A step of 1, 2 or 5 times a power of ten giving about five steps up to `most`.
double NiceStep(double most) {
  // The lower bound keeps log10 away from zero when there is nothing to show. For `most` = 120,
  // rough is 24 and ten is 10; 10 and 20 are too small, so the step is 50.
  const double rough = std::max(most / 5, 1e-9);
  const double ten = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * ten >= rough) return m * ten;
  // Reached when rough lies above 5 * ten: for `most` = 37, rough is 7.4 and ten is 1, which gives
  // a step of 10.
  return 10 * ten;
}

// The bars of `sets` over the types, on a value axis from 0 up to a whole
// step; counts step by whole numbers.
void Fill(QChart* chart, const QString& title, const QStringList& types, const QList<QBarSet*>& sets, double most,
          bool counts) {
  // This also deletes the old series with their bar sets. Axes are not part of a series and go
  // separately below.
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    // removeAxis hands the axis back to the caller, so it has to be deleted here.
    delete axis;
  }
  chart->setTitle(title);
  auto* series = new QBarSeries();
  for (QBarSet* set : sets) series->append(set);
  // The series must be in the chart before an axis can be attached to it, and so must each axis.
  chart->addSeries(series);
  auto* across = new QBarCategoryAxis();
  across->append(types);
  chart->addAxis(across, Qt::AlignBottom);
  series->attachAxis(across);
  auto* up = new QValueAxis();
  // Counts never step by fractions: a highest count of 2 gives 0.5, which is raised to 1.
  const double step = counts ? std::max(1.0, NiceStep(most)) : NiceStep(std::max(most, 0.01));
  up->setTickType(QValueAxis::TicksDynamic);
  up->setTickAnchor(0);
  up->setTickInterval(step);
  // Rounds the top up to a whole step: 37 with a step of 10 ends at 40. With only zeros the top is
  // one step, so the axis never has zero length.
  up->setRange(0, std::max(step, std::ceil(most / step) * step));
  up->setLabelFormat(counts || step >= 1 ? "%.0f" : "%.2f");
  chart->addAxis(up, Qt::AlignLeft);
  series->attachAxis(up);
}

}  // namespace

InventoryCharts::InventoryCharts(QWidget* parent) : QWidget(parent) {
  setObjectName("InventoryCharts");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  counts_view_ = NewView(this, "CountsChart", "Items, on loan and in stock per type");
  values_view_ = NewView(this, "ValuesChart", "Value per type");
  column->addWidget(counts_view_, 1);
  column->addWidget(values_view_, 1);
  clear();
}

void InventoryCharts::showRows(const std::vector<InventoryChartRow>& rows, const std::string& currency) {
  rows_ = rows;
  QStringList types;
  // Fill appends the four sets to series, which own them from then on.
  auto* items = new QBarSet("TOTAL");
  auto* on_loan = new QBarSet("ON LOAN");
  auto* in_stock = new QBarSet("IN STOCK");
  auto* value = new QBarSet(UiText(currency) + " Value");
  double most_count = 0, most_value = 0;
  QStringList counts_said, values_said;
  for (const InventoryChartRow& r : rows) {
    const QString type = UiText(r.type);
    types << type;
    *items << static_cast<double>(r.totals.titles);
    *on_loan << static_cast<double>(r.totals.on_loan);
    *in_stock << static_cast<double>(r.totals.in_stock);
    *value << r.totals.value;
    most_count = std::max({most_count, static_cast<double>(r.totals.titles), static_cast<double>(r.totals.in_stock)});
    most_value = std::max(most_value, r.totals.value);
    counts_said << QString("%1: %2 in all, %3 on loan, %4 in stock")
                       .arg(type)
                       .arg(r.totals.titles)
                       .arg(r.totals.on_loan)
                       .arg(r.totals.in_stock);
    values_said << QString("%1: %2").arg(type).arg(r.totals.value, 0, 'f', 2);
  }
  Fill(counts_view_->chart(), "Items per type", types, {items, on_loan, in_stock}, most_count, true);
  Fill(values_view_->chart(), UiText(currency) + " Value per type", types, {value}, most_value, false);
  // What the bars show, for a screen reader.
  counts_view_->setAccessibleDescription(counts_said.join("; "));
  values_view_->setAccessibleDescription(values_said.join("; "));
}

void InventoryCharts::clear() {
  // With no rows left, empty() is true and the print dialog leaves the chart page out.
  rows_.clear();
  for (QChartView* view : {counts_view_, values_view_}) {
    view->chart()->removeAllSeries();
    for (QAbstractAxis* axis : view->chart()->axes()) {
      view->chart()->removeAxis(axis);
      delete axis;
    }
    view->setAccessibleDescription("Nothing calculated");
  }
  counts_view_->chart()->setTitle("Items per type");
  values_view_->chart()->setTitle("Value per type");
}

void InventoryCharts::paint(QPainter& painter, const QRectF& area) const {
  // An area 1000 high gives a gap of 40 and two charts of 480, the second starting at 520.
  const double gap = area.height() * 0.04;
  const double each = (area.height() - gap) / 2;
  const QRectF top(area.left(), area.top(), area.width(), each);
  const QRectF bottom(area.left(), area.top() + each + gap, area.width(), each);
  for (const auto& [view, target] : {std::pair{counts_view_, top}, std::pair{values_view_, bottom}}) {
    QChart* chart = view->chart();
    // Laid out at the page's proportions (in screen points) so that the text
    // keeps its size against the bars, then scaled onto the page.
    const QSizeF at(800, 800 * target.height() / target.width());
    const QSizeF before = chart->size();
    chart->resize(at);
    view->scene()->render(&painter, target, QRectF(QPointF(0, 0), at));
    // The chart belongs to the view on screen, so its size is put back after drawing.
    chart->resize(before);
  }
}

}  // namespace vantrel
