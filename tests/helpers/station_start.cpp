// SPDX-License-Identifier: GPL-3.0-or-later
// One station's start-up without windows, for tests that run several stations
// as separate processes: opens the default library of FOLDER (its settings
// with network mode on, or off when the third argument is "network-off"),
// chooses the mode and prints it.
//
// It waits for one byte on stdin before it starts. Every message it would show
// is printed as "message: TEXT" and stands until one more byte arrives, as a
// message box stands until its user reads it. Last it prints "mode: edit" or
// "mode: view", stays (in that mode, as a running station does) until one more
// byte arrives or stdin closes, and ends without shutting down (the lock
// stays as it is).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/startup.h"
#include "common/progress.h"
#include "mainwin/main_commands.h"
#include "support/fake_main_view.h"

namespace {

using namespace vantrel;

bool AwaitByte() {
  char c = 0;
  return ::read(STDIN_FILENO, &c, 1) == 1;
}

class StandingMessages : public Prompts {
 public:
  Answer message(const std::string& text, Icon, Buttons, const std::string&) override {
    std::printf("message: %s\n", text.c_str());
    std::fflush(stdout);
    AwaitByte();
    return Answer::Ok;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
  const bool network_off = argc == 4 && std::string(argv[3]) == "network-off";
  if (argc != 3 && !network_off) {
    std::fprintf(stderr, "usage: station_start FOLDER LIBRARY [network-off]\n");
    return 2;
  }
  if (!AwaitByte()) return 2;
  Settings settings;
  settings.NetworkMode = !network_off;
  settings.DefaultLibrary.set(argv[2]);
  StandingMessages prompts;
  Library library;
  if (Status s = OpenStartupLibrary(argv[1], settings, library, prompts); !s) {
    std::fprintf(stderr, "%s\n", s.message().c_str());
    return 1;
  }
  SilentProgress progress;
  testing::FakeView view;
  MainCommands commands(library, settings, prompts, progress, view);
  commands.ChooseStartMode();
  std::printf("mode: %s\n", library.EditMode ? "edit" : "view");
  if (std::fflush(stdout) != 0) return 1;
  AwaitByte();
  return 0;
}
