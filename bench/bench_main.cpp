// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace vantrel::bench {
int MeasureListMemory(const std::string& library_path);
}

int main(int argc, char** argv) {
  // The list memory figure is taken in a fresh process: see BM_ListMemory.
  if (argc == 3 && std::strcmp(argv[1], "--list-memory") == 0) return vantrel::bench::MeasureListMemory(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
