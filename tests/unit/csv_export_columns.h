// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The comma-delimited export's twelve columns, each matched to its own field:
// what the conversion and the round-trip tests import the export with.
#include <vector>

#include "exchange/csv_import.h"

namespace vantrel::testing {

inline std::vector<CsvMatch> EveryFieldInExportOrder() {
  using T = CsvTarget;
  return {{1, T::PersonalRating}, {2, T::Title},         {3, T::Artist},    {4, T::IndustryRating},
          {5, T::MediaType},      {6, T::CatalogNumber}, {7, T::Value},     {8, T::Quantity},
          {9, T::Dated},          {10, T::Location},     {11, T::Category}, {12, T::Notes}};
}

}  // namespace vantrel::testing
