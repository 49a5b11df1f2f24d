// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel-tool search` over the 32,000-record library, run as the process a
// user runs (its output thrown away), beside the program's own scan of the same
// search (an ALL FIELDS list that matches nothing) and beside the same tool
// started only to print its help: what starting a process costs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_library.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "lists/record_list.h"
#include "search/search_criteria.h"
#include "storage/library_file.h"
#include "storage/settings.h"

extern char** environ;

namespace vantrel::bench {
namespace {

class NoPrompts : public Prompts {
 public:
  Answer message(const std::string&, Icon, Buttons, const std::string&) override { return Answer::Ok; }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

// Runs the tool with `args`, its output to /dev/null; aborts unless it exits 0.
void RunTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string tool = VANTREL_TOOL_PATH;
  argv.push_back(tool.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

void BM_ToolSearchNoMatch(benchmark::State& state) {
  const std::string path = BenchLibrary::Get().path();
  Library lib;
  if (!lib.OpenLibraryFile(path)) std::abort();
  Settings settings;
  SilentProgress progress;
  NoPrompts prompts;
  RecordList list;
  const SearchCriteria criteria{SearchBy::AllFields, LockType::TextAnywhere, "qzqzqz"};
  Stopwatch tool_time, scan_time, start_time;
  for (auto _ : state) {
    tool_time.time([&] {
      RunTool({"search", path, "--by", "ALL", "--lock", "TEXT (anywhere within)", "--on", "qzqzqz"});
    });
    state.PauseTiming();
    scan_time.time([&] {
      if (!list.BuildNew(lib, settings, criteria, progress, prompts)) std::abort();
    });
    start_time.time([&] { RunTool({"--help"}); });
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["tool_ms"] = tool_time.seconds() * 1000 / runs;
  state.counters["scan_ms"] = scan_time.seconds() * 1000 / runs;
  state.counters["start_ms"] = start_time.seconds() * 1000 / runs;
  state.counters["scan_ratio"] = tool_time.seconds() / scan_time.seconds();
  state.counters["less_start_ratio"] = (tool_time.seconds() - start_time.seconds()) / scan_time.seconds();
}
BENCHMARK(BM_ToolSearchNoMatch)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace vantrel::bench
