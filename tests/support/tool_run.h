// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line tool run as a separate process, its output kept: for the
// unit tests, which are built knowing where the tool is (VANTREL_TOOL_PATH).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace vantrel::testing {

struct ToolRun {
  std::string out;
  std::string err;
  int exit_code = -1;
};

// Runs the tool with `args` and no input; its output lands in `dir`. `env`
// ("NAME=value") is added to this process's environment for the tool, each
// replacing a variable of the same name (the loader reads the first).
inline ToolRun RunTool(const TempDir& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) {
  std::string out_path = dir.file("tool.out");
  std::string err_path = dir.file("tool.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{VANTREL_TOOL_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto named = [](std::string_view e) { return e.substr(0, e.find('=') + 1); };
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const bool replaced =
        std::any_of(env.begin(), env.end(), [&](const std::string& g) { return named(g) == named(*e); });
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ToolRun run;
  pid_t pid = 0;
  int rc = posix_spawn(&pid, VANTREL_TOOL_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << VANTREL_TOOL_PATH;
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadBytes(out_path);
  run.err = ReadBytes(err_path);
  return run;
}

// A refusal: nothing on stdout, one line on stderr that holds `part`.
inline void ExpectOneLineRefusal(const ToolRun& run, const std::string& part) {
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
}

}  // namespace vantrel::testing
