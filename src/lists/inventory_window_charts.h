// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inventory totals as two bar charts beside the table (Qt Charts): items,
// on loan and in stock per type, and the value per type. The table stays what
// it is; the charts only picture its rows.
#include <QChartView>
#include <QPainter>
#include <QWidget>
#include <string>
#include <vector>

#include "lists/inventory.h"

namespace vantrel {

class InventoryCharts : public QWidget {
  Q_OBJECT
 public:
  explicit InventoryCharts(QWidget* parent = nullptr);

  // The rows as the table shows them after Calculate; `currency` names the value axis.
  void showRows(const std::vector<InventoryChartRow>& rows, const std::string& currency);
  void clear();
  bool empty() const { return rows_.empty(); }

  // Both charts, one above the other, into `area` (a printed page).
  void paint(QPainter& painter, const QRectF& area) const;

  QChartView* counts_view_ = nullptr;
  QChartView* values_view_ = nullptr;

 private:
  std::vector<InventoryChartRow> rows_;
};

}  // namespace vantrel
