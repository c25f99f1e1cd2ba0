// velkaro-flatten: prints a Dream Maker project's code as one flat text.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/entry_list.h"
#include "expansion/file_system.h"
#include "expansion/include_walk.h"
#include "flatten/flatten_targets.h"
#include "flatten/include_tree.h"

#ifdef _WIN32
#include "expansion/windows_text.h"
#endif

namespace velkaro {

namespace {

constexpr const char* kUsage =
    "Usage: velkaro-flatten [--list | --tree | --origins] [--stats] ROOT...\n"
    "Print the code of the ROOT files with every #include \"...\" line replaced,\n"
    "depth first, by the lines of the file it names.\n"
    "\n"
    "  --list     print the followed files instead of the code, one per line\n"
    "  --tree     print the include tree instead of the code: each entry\n"
    "             indented by its nesting, a tab, and the file found\n"
    "  --origins  print each code line after where it came from, PATH:LINE:\n"
    "  --stats    print the line, byte and file counts to standard error\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the run completes, 1 when an error ended it,\n"
    "2 for a usage error.\n";

struct Options {
  bool list = false;
  bool tree = false;
  bool origins = false;
  bool stats = false;
  std::vector<std::string> roots;
};

int UsageError(const std::string& why) {
  WriteError("velkaro-flatten: " + why + "\n" + kUsage);
  return 2;
}

int Flatten(const Options& options) {
  const std::unique_ptr<FileSystem> fs = NativeFileSystem();
  OutputStream out(STDOUT_FILENO);
  OriginPrefix origins(*fs);
  StreamCodeView code(options.list || options.tree ? nullptr : &out,
                      options.origins ? &origins : nullptr);
  EntryList files;
  IncludeTree tree(files, *fs, out);
  for (const std::string& root : options.roots) files.Append(fs->FullPath(root));
  LastProgressCounts status(code, files);
  StderrMessages messages;

  int exit_status = 0;
  try {
    LineOrigins* recorded = nullptr;
    if (options.tree) recorded = &tree;
    if (options.origins) recorded = &origins;
    ExpandFileList({code, files, status, messages, recorded}, *fs);
  } catch (const OutputClosed&) {
    return 0;
  } catch (const OutputError&) {
    throw;  // main reports it; nothing more is written.
  } catch (const std::exception& error) {
    WriteError("velkaro-flatten: " + std::string(error.what()) + "\n");
    exit_status = 1;
  }
  try {
    if (options.list) {
      for (std::size_t i = 0; i < files.Count(); ++i) out.WriteLine(files.At(i));
    }
    out.Flush();
  } catch (const OutputClosed&) {
    return exit_status;
  }
  if (options.stats) {
    std::fprintf(stderr, "Line Count: %zu\nTotal Bytes: %zu\nTotal Files: %zu\n", status.lines,
                 status.bytes, status.files);
  }
  return exit_status;
}

}  // namespace
}  // namespace velkaro

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  velkaro::PrepareStandardOutput();
#ifdef _WIN32
  // argv holds the arguments in the ANSI code page, which cannot spell every
  // file name; the wide command line can.
  const std::vector<std::string> args = velkaro::ProgramArguments();
#else
  const std::vector<std::string> args(argv, argv + argc);
#endif
  using velkaro::Options;
  Options options;
  bool options_done = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_done && arg.size() > 1 && arg.front() == '-') {
      if (arg == "--") {
        options_done = true;
      } else if (arg == "--list") {
        options.list = true;
      } else if (arg == "--tree") {
        options.tree = true;
      } else if (arg == "--origins") {
        options.origins = true;
      } else if (arg == "--stats") {
        options.stats = true;
      } else if (arg == "--help" || arg == "-h") {
        std::fputs(velkaro::kUsage, stdout);
        return 0;
      } else if (arg == "--version") {
        std::puts("velkaro-flatten " VELKARO_VERSION);
        return 0;
      } else {
        return velkaro::UsageError("unknown option '" + std::string(arg) + "'");
      }
      continue;
    }
    options.roots.emplace_back(arg);
  }
  if (options.roots.empty()) return velkaro::UsageError("no root file given");
  if (options.list + options.tree + options.origins > 1)
    return velkaro::UsageError("--list, --tree and --origins exclude each other");
  try {
    return velkaro::Flatten(options);
  } catch (const std::exception& error) {
    velkaro::WriteError("velkaro-flatten: " + std::string(error.what()) + "\n");
    return 1;
  }
}
