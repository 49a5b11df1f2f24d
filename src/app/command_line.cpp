// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "storage/item_record.h"

namespace vantrel {

namespace {

// The options the toolkit takes out of the arguments itself, with one dash or
// two, and whether a value follows them.
struct ToolkitOption {
  // Spelt without dashes, as ToolkitOptionOf compares it after stripping them.
  const char* name;
  // True when the value may be the next argument, which the parser must then not mistake for the
  // library's name.
  bool takes_value;
};
// An option missing from this table is reported as an unknown argument, and one with the wrong
// flag makes the parser skip too much or too little. The order doesn't matter.
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true},       {"qwindowicon", true},   {"session", true},
    {"style", true},           {"stylesheet", true},         {"display", true},       {"name", true},
    {"title", true},           {"geometry", true},           {"icon", true},          {"visual", true},
    {"reverse", false},        {"widgetcount", false},       {"testability", false},  {"nograb", false},
    {"dograb", false},         {"qmljsdebugger", false},
};

// The toolkit option `a` spells (-style, --style, -style=fusion), if any.
const ToolkitOption* ToolkitOptionOf(const std::string& a, bool& value_inline) {
  // A lone "-" is no toolkit option. This return leaves value_inline untouched, so the caller sets
  // it beforehand.
  if (a.size() < 2 || a[0] != '-') return nullptr;
  // For --style=fusion two dashes are cut, the equals sign is found at 5 and the name shrinks to
  // "style", with value_inline true.
  std::string name = a.substr(a[1] == '-' ? 2 : 1);
  const size_t eq = name.find('=');
  value_inline = eq != std::string::npos;
  if (value_inline) name.resize(eq);
  for (const ToolkitOption& o : kToolkitOptions)
    if (name == o.name) return &o;
  return nullptr;
}

}  // namespace

// Goes over the arguments twice: first only for help and version, so that they win even when an
// earlier argument is wrong, then for everything else, stopping at the first misuse.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& a : args) {
    // Past "--" a text such as --help is a library name, so the search ends here.
    if (a == "--") break;
    if (a == "-h" || a == "--help") return CommandLine{CommandLine::Action::Help, {}, {}, {}, false};
    if (a == "--version") return CommandLine{CommandLine::Action::Version, {}, {}, {}, false};
  }
  // Builds a fresh result, so a folder or library read before the mistake is not handed on.
  auto misuse = [](std::string why) { return CommandLine{CommandLine::Action::Misuse, std::move(why), {}, {}, false}; };
  bool options_over = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_over && a == "--") {
      options_over = true;
      continue;
    }
    // After "--" a name may begin with a dash. An empty argument also comes here, to be refused
    // with its own message.
    if (options_over || a.empty() || a[0] != '-') {
      if (a.empty()) return misuse("an empty library name is given");
      if (line.library)
        return misuse("one library is opened at a time, but '" + line.library->string() + "' and '" + a +
                      "' are given");
      line.library = std::filesystem::path(a);
      continue;
    }
    bool value_inline = false;
    if (const ToolkitOption* o = ToolkitOptionOf(a, value_inline)) {
      const std::string name = o->name;
      // main then skips its look at the environment for a display.
      if (name == "platform" || name == "display") line.display_given = true;
      // In "-style fusion a.ZOR" this steps over fusion, so a.ZOR is the library. With the value
      // inline, or nothing following, there is nothing to step over.
      if (o->takes_value && !value_inline && i + 1 < args.size()) ++i;
      continue;
    }
    std::optional<std::string> value;
    if (a == "--data-folder") {
      if (i + 1 == args.size()) return misuse("'--data-folder' needs a folder");
      value = args[++i];
    } else if (a.rfind("--data-folder=", 0) == 0) {
      value = a.substr(std::string("--data-folder=").size());
    } else {
      return misuse("unknown argument '" + a + "'");
    }
    // Catches both "--data-folder=" and an empty next argument; otherwise an empty path would
    // count as a named folder.
    if (value->empty()) return misuse("'--data-folder' needs a folder");
    if (line.data_folder) return misuse("'--data-folder' is given twice");
    line.data_folder = std::filesystem::path(*value);
  }
  return line;
}

// Works on the text of the path alone, without touching the disk: "./a/../b.ZOR" started in
// /home/x gives /home/x/a/../b.ZOR.
std::filesystem::path LibraryToOpen(const std::filesystem::path& named, const std::filesystem::path& working) {
  std::filesystem::path path = named.is_absolute() ? named : working / named;
  // "." steps are dropped for the window title; ".." is kept, since a link
  // before it would make dropping it name another file.
  std::filesystem::path kept;
  for (const std::filesystem::path& part : path)
    if (part != ".") kept /= part;
  return kept;
}

// The folder rules are written out by hand here, so a change to ChooseDataFolder, kOwnFolderName
// or the options needs one here too.
std::string HelpText() {
  return "usage: vantrel [--data-folder FOLDER] [LIBRARY.ZOR]\n"
         "\n"
         "Vantrel, a desktop catalogue for a collection. Given a LIBRARY.ZOR, it opens\n"
         "that library once started, as File > OPEN Library does.\n"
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
         "  --                    ends the options: what follows is the library\n"
         "  -h, --help            show this text\n"
         "  --version             show the version\n"
         "\n"
         "The library files are looked into and maintained from the command line with\n"
         "vantrel-tool (see vantrel-tool --help). The owner's manual is under Help.\n";
}

std::string VersionText() {
  return std::string("Vantrel ") + kProgramVersion + " (" + kReleaseDate + ")\n" +
         "Licence: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::filesystem::path ChooseDataFolder(const std::optional<std::filesystem::path>& named,
                                       const std::filesystem::path& working, const std::filesystem::path& home) {
  // A folder that is named is taken as it is, even the home folder or the root.
  if (named) return named->is_absolute() ? *named : working / *named;
  std::error_code ec;
  // equivalent compares what the paths lead to, not their spelling, so a home reached through a
  // link still counts. If the comparison fails it gives false, and the working folder is treated
  // as an ordinary one.
  const bool at_home = !home.empty() && std::filesystem::equivalent(working, home, ec);
  const bool at_root = std::filesystem::equivalent(working, working.root_path(), ec) && working.has_root_path();
  // Without a home there is nowhere to put the program's own folder, so even a start in the root
  // stays there.
  if ((at_home || at_root) && !home.empty()) return home / kOwnFolderName;
  return working;
}

// A folder that already exists is no error to create_directories, so this can run at every start.
Status PrepareDataFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Status::Error("Vantrel cannot create its folder " + folder.string() + ": " + ec.message() + ".");
  if (!std::filesystem::is_directory(folder, ec))
    return Status::Error("Vantrel cannot work in " + folder.string() + ": it is not a folder.");
  return Status::Ok();
}

// Takes the values as getenv returns them: null for a variable that is not set. One set to an
// empty text counts as not set.
bool DisplayNamed(const char* display, const char* wayland_display, const char* qpa_platform) {
  auto set = [](const char* v) { return v && *v; };
  return set(display) || set(wayland_display) || set(qpa_platform);
}

}  // namespace vantrel
