/*
 * Turns the program's arguments into an action and settles which folder the program works in. The
 * steps build on each other: parsing yields the folder named, if any, ChooseDataFolder makes a
 * path of it or falls back on the current or home folder, and PrepareDataFolder creates that path.
 * Only the last of these changes the disk. The functions share no state; what they need from the
 * environment comes in as parameters.
 */
#include "app/command_line.h"

#include "storage/item_record.h"

namespace vantrel {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Help and version are looked for in a pass of their own, so they win over any mistake
  // elsewhere: "--bogus --help" shows the help. The first of the two decides.
  for (const std::string& a : args) {
    if (a == "-h" || a == "--help") return CommandLine{CommandLine::Action::Help, {}, {}};
    if (a == "--version") return CommandLine{CommandLine::Action::Version, {}, {}};
  }
  auto misuse = [](std::string why) { return CommandLine{CommandLine::Action::Misuse, std::move(why), {}}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string> value;
    if (a == "--data-folder") {
      if (i + 1 == args.size()) return misuse("'--data-folder' needs a folder");
      // The next argument is taken as the folder whatever it looks like, and the index moves past
      // it so that it is not parsed again.
      value = args[++i];
    } else if (a.rfind("--data-folder=", 0) == 0) {
      value = a.substr(std::string("--data-folder=").size());
    } else {
      return misuse("unknown argument '" + a + "'");
    }
    // Catches "--data-folder=" as well as an empty argument after the separate form.
    if (value->empty()) return misuse("'--data-folder' needs a folder");
    if (line.data_folder) return misuse("'--data-folder' is given twice");
    line.data_folder = std::filesystem::path(*value);
  }
  return line;
}

std::string HelpText() {
  return "usage: vantrel [--data-folder FOLDER]\n"
         "\n"
         "Vantrel, a desktop catalogue for a collection.\n"
         "\n"
         "It keeps its settings (ZOR.CFG), its pick lists (media.lst, category.lst), its\n"
         "default library (RECORDS.ZOR) and the SAMPLES library in one folder, and\n"
         "creates them there on the first start:\n"
         "  - the folder named by --data-folder (created when missing);\n"
         "  - otherwise the current folder, unless that is your home folder (as when\n"
         "    started from the desktop menu): then ~/Vantrel.\n"
         "\n"
         "Options:\n"
         "  --data-folder FOLDER  work in FOLDER\n"
         "  -h, --help            show this text\n"
         "  --version             show the version\n"
         "\n"
         "The library files are looked into and maintained from the command line with\n"
         "vantrel-tool (see vantrel-tool --help). The owner's manual is under Help.\n";
}

std::string VersionText() { return std::string("Vantrel ") + kProgramVersion + " (" + kReleaseDate + ")\n"; }

std::filesystem::path ChooseDataFolder(const std::optional<std::filesystem::path>& named,
                                       const std::filesystem::path& working, const std::filesystem::path& home) {
  // A relative folder is taken from the working folder: "music" in /data gives /data/music. A
  // named folder is used even if it is the home folder itself.
  if (named) return named->is_absolute() ? *named : working / *named;
  std::error_code ec;
  // equivalent compares the folders themselves, not their spelling, so a link to the home folder
  // counts too. With ec given, a path that cannot be examined yields false instead of an
  // exception.
  const bool at_home = !home.empty() && std::filesystem::equivalent(working, home, ec);
  const bool at_root = std::filesystem::equivalent(working, working.root_path(), ec) && working.has_root_path();
  // Without a home folder there is nowhere else to go, so even the root is then kept.
  if ((at_home || at_root) && !home.empty()) return home / kOwnFolderName;
  return working;
}

Status PrepareDataFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // Missing parents are created as well, and a folder that already exists is no error.
  std::filesystem::create_directories(folder, ec);
  if (ec) return Status::Error("Vantrel cannot create its folder " + folder.string() + ": " + ec.message() + ".");
  if (!std::filesystem::is_directory(folder, ec))
    return Status::Error("Vantrel cannot work in " + folder.string() + ": it is not a folder.");
  return Status::Ok();
}

bool DisplayNamed(const char* display, const char* wayland_display, const char* qpa_platform) {
  // A variable that is set but empty counts as not set; any one of the three is enough.
  auto set = [](const char* v) { return v && *v; };
  return set(display) || set(wayland_display) || set(qpa_platform);
}

}  // namespace vantrel
