// Walks a tree of four files whose contents come from the fuzzer, so that
// includes between them, cycles, missing names and names of a FIFO, a device
// or a folder all occur. The run must end, either completed or with one of
// the walk's two errors, and what it wrote must hang together.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/entry_list.h"
#include "expansion/include_line.h"
#include "expansion/include_walk.h"
#include "expansion/path_lookup.h"
#include "expansion/posix_file_system.h"
#include "flatten/flatten_targets.h"
#include "fuzz/fuzz_check.h"
#include "tests/fault/fault_support.h"
#include "tests/test_support.h"

namespace {

using velkaro::PosixFileSystem;

// The files the input's pieces, split at form feeds, are written to in order;
// files beyond the last piece do not exist.
constexpr const char* kFiles[] = {"a.dm", "b.dm", "sub/c.dm", "sub/D.DM"};
// Includes may multiply the work at every level; the walk is stopped after
// this many progress calls.
constexpr std::size_t kProgressBudget = 2000;

// Thrown by the progress hook once the budget is spent, as a window's hook
// might throw: the walk must unwind from it like from its own errors.
struct BudgetSpent {};

// The flattener's code view, with every line kept to check its counts.
class CheckedCodeView : public velkaro::CodeView {
 public:
  void Clear() override {
    counted_.Clear();
    lines.clear();
  }
  void Append(std::string_view line) override {
    counted_.Append(line);
    lines.emplace_back(line);
  }
  std::size_t LineCount() const override { return counted_.LineCount(); }
  std::size_t ByteCount() const override { return counted_.ByteCount(); }

  std::vector<std::string> lines;

 private:
  velkaro::StreamCodeView counted_{nullptr};
};

class CheckedProgress : public velkaro::ProgressHook {
 public:
  CheckedProgress(const velkaro::CodeView& code, const velkaro::FileList& files)
      : code_(code), files_(files) {}

  void Progress() override {
    // Nothing that was added goes away.
    FUZZ_CHECK(code_.LineCount() >= lines_);
    FUZZ_CHECK(files_.Count() >= files_seen_);
    if (files_seen_ > 0) FUZZ_CHECK(files_.At(files_seen_ - 1) == last_file_);
    lines_ = code_.LineCount();
    files_seen_ = files_.Count();
    if (files_seen_ > 0) last_file_ = files_.At(files_seen_ - 1);
    if (++calls == kProgressBudget) throw BudgetSpent();
  }

  // A new Begin empties the code view.
  void Restart() { lines_ = 0; }

  std::size_t calls = 0;

 private:
  const velkaro::CodeView& code_;
  const velkaro::FileList& files_;
  std::size_t lines_ = 0;
  std::size_t files_seen_ = 0;
  std::string last_file_;
};

class CheckedMessages : public velkaro::MessageSink {
 public:
  void Show(std::string_view text) override { FUZZ_CHECK(text == velkaro::kPathErrorMessage); }
};

struct Tree {
  velkaro::test::TempTree folder;
  // As the current directory gives it, for names that runs make absolute.
  std::string root = std::filesystem::canonical(folder.root()).string();

  Tree() {
    velkaro::fault::MakeFifo(folder, "pipe.dm");
    velkaro::fault::MakeLink(folder, "zero.dm", "/dev/zero");
    folder.MakeFolder("folder.dm");
    folder.MakeFolder("sub");
    // Names the first run appends are roots of the second, taken from here.
    if (::chdir(root.c_str()) != 0) std::abort();
  }

  void Fill(std::string_view input) const {
    std::optional<std::string_view> rest = input;
    for (const char* file : kFiles) {
      if (!rest) {
        std::filesystem::remove(folder.root() / file);
        continue;
      }
      const auto end = rest->find('\f');
      folder.Write(file, rest->substr(0, end));
      rest = end == std::string_view::npos ? std::nullopt : std::optional(rest->substr(end + 1));
    }
  }
};

Tree* tree = nullptr;

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The files of a cycle message, in order.
std::vector<std::string> CycleNames(std::string_view message) {
  constexpr std::string_view kStart = "Include cycle: \"";
  constexpr std::string_view kArrow = "\" -> \"";
  FUZZ_CHECK(StartsWith(message, kStart) && message.back() == '"');
  message.remove_prefix(kStart.size());
  message.remove_suffix(1);
  std::vector<std::string> names;
  for (auto arrow = message.find(kArrow); arrow != std::string_view::npos;
       arrow = message.find(kArrow)) {
    names.emplace_back(message.substr(0, arrow));
    message.remove_prefix(arrow + kArrow.size());
  }
  names.emplace_back(message);
  return names;
}

// Error texts name files by their full path, as the file system gives it.
bool IsFullPath(std::string_view path) { return !path.empty() && velkaro::IsSeparator(path[0]); }

// The first file of a cycle is met again at its end, and no other file twice.
void CheckCycle(std::string_view message) {
  const auto names = CycleNames(message);
  FUZZ_CHECK(names.size() >= 2);
  PosixFileSystem fs;
  std::vector<velkaro::FileId> ids;
  for (const std::string& name : names) {
    FUZZ_CHECK(IsFullPath(name));
    ids.push_back(fs.ReadFile(name).id);
  }
  FUZZ_CHECK(ids.front() == ids.back());
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
    for (std::size_t j = i + 1; j + 1 < ids.size(); ++j) FUZZ_CHECK(!(ids[i] == ids[j]));
  }
}

// 'Cannot open file "PATH". REASON', or the same with read. A name of the
// second Begin may be absolute, so PATH need not lie in the tree.
void CheckFileError(std::string_view message) {
  FUZZ_CHECK(StartsWith(message, "Cannot open file \"") ||
             StartsWith(message, "Cannot read file \""));
  message.remove_prefix(message.find('"') + 1);
  const auto close = message.find('"');
  FUZZ_CHECK(close != std::string_view::npos && IsFullPath(message.substr(0, close)));
  message.remove_prefix(close + 1);
  FUZZ_CHECK(StartsWith(message, ". ") && message.size() > 2);
}

// One Begin; false when it did not complete.
bool Run(const velkaro::WalkTargets& targets, CheckedProgress& progress) {
  const std::size_t fds = velkaro::fault::OpenDescriptorCount();
  bool completed = false;
  const std::size_t roots = targets.files.Count();
  const std::size_t calls_before = progress.calls;
  progress.Restart();
  try {
    PosixFileSystem fs;
    velkaro::ExpandFileList(targets, fs);
    completed = true;
  } catch (const velkaro::FileError& error) {
    CheckFileError(error.what());
  } catch (const velkaro::IncludeCycleError& error) {
    CheckCycle(error.what());
  } catch (const BudgetSpent&) {
  }
  FUZZ_CHECK(velkaro::fault::OpenDescriptorCount() == fds);
  // A call for every code line and for every followed include once walked.
  const std::size_t calls = progress.calls - calls_before;
  const std::size_t most = targets.code.LineCount() + (targets.files.Count() - roots);
  FUZZ_CHECK(completed ? calls == most : calls <= most);
  return completed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Tree instance;
  tree = &instance;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tree->Fill({reinterpret_cast<const char*>(data), size});

  CheckedCodeView code;
  velkaro::EntryList files;
  const std::vector<std::string> roots = {tree->root + "/a.dm", tree->root + "/sub\\c.dm"};
  for (const std::string& root : roots) files.Append(root);
  CheckedProgress progress(code, files);
  CheckedMessages messages;
  const velkaro::WalkTargets targets{code, files, progress, messages};

  // A second Begin walks the first run's names as roots as well.
  if (Run(targets, progress)) Run(targets, progress);

  std::size_t bytes = 0;
  for (const std::string& line : code.lines) {
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    FUZZ_CHECK(!velkaro::IsIncludeLine(line));
    bytes += line.size() + 2;
  }
  FUZZ_CHECK(code.LineCount() == code.lines.size());
  FUZZ_CHECK(code.ByteCount() == bytes);
  FUZZ_CHECK(files.At(0) == roots[0] && files.At(1) == roots[1]);
  for (std::size_t i = roots.size(); i < files.Count(); ++i) {
    const std::string entry = files.At(i);
    FUZZ_CHECK(entry.find('"') == std::string::npos);
    FUZZ_CHECK(!velkaro::IsPassedOver(entry));
  }
  return 0;
}
