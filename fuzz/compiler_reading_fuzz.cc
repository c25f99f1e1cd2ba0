// The compiler's reading over three files whose contents come from the
// fuzzer, in memory: directives, comments, strings and includes between
// them in any mix. The run must end, completed or with one of its errors, and
// every line it shows must be the line its origin names.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dm/conditionals/compiler_reading.h"
#include "expansion/entry_list.h"
#include "expansion/include_walk.h"
#include "expansion/line_cutter.h"
#include "flatten/origin_prefix.h"
#include "fuzz/fuzz_check.h"
#include "tests/memory_file_system.h"
#include "tests/test_support.h"

namespace {

const char* const kNames[] = {"/p/main.dme", "/p/a.dm", "/p/code/b.dm"};

// Each shown line with the origin the prefix gave it.
class OriginLines : public velkaro::CodeView {
 public:
  explicit OriginLines(velkaro::OriginPrefix& origins) : origins_(origins) {}
  void Clear() override { lines.clear(); }
  void Append(std::string_view line) override {
    lines.emplace_back(std::string(origins_.Take()), std::string(line));
  }
  std::size_t LineCount() const override { return lines.size(); }
  std::size_t ByteCount() const override { return 0; }

  std::vector<std::pair<std::string, std::string>> lines;

 private:
  velkaro::OriginPrefix& origins_;
};

class NoWarnings : public velkaro::dm::WarningSink {
 public:
  void Warn(std::string_view text) override { FUZZ_CHECK(text.starts_with("/p/")); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  velkaro::test::MemoryFileSystem fs;
  std::map<std::string, std::vector<std::string>> file_lines;
  for (const char* name : kNames) {
    const std::size_t cut = input.find('\f');
    const std::string_view content = input.substr(0, cut);
    input.remove_prefix(cut == std::string_view::npos ? input.size() : cut + 1);
    fs.Add(name, content);
    velkaro::LineCutter cutter(velkaro::ShownContent(content));
    for (std::string_view line; cutter.Next(line);) file_lines[name].emplace_back(line);
  }
  velkaro::OriginPrefix origins(fs);
  OriginLines code(origins);
  velkaro::EntryList files;
  files.Append(kNames[0]);
  velkaro::test::Recorder recorder;
  NoWarnings warnings;
  try {
    velkaro::dm::CompilerReading reading(fs, warnings);
    velkaro::ExpandFileList({code, files, recorder, recorder.messages, &origins, &reading}, fs);
  } catch (const velkaro::dm::PreprocessorError& error) {
    FUZZ_CHECK(std::string_view(error.what()).starts_with("/p/"));
  } catch (const velkaro::FileError&) {
  } catch (const velkaro::IncludeCycleError&) {
  }
  for (const auto& [origin, line] : code.lines) {
    // "path:line:", the path one of the three as an include spelled it.
    const std::size_t colon = origin.rfind(':', origin.size() - 2);
    FUZZ_CHECK(colon != std::string::npos);
    std::string path = origin.substr(0, colon);
    std::replace(path.begin(), path.end(), '\\', '/');
    const auto found = file_lines.find(path);
    FUZZ_CHECK(found != file_lines.end());
    const std::size_t number = std::stoul(origin.substr(colon + 1));
    FUZZ_CHECK(number >= 1 && number <= found->second.size());
    FUZZ_CHECK(found->second[number - 1] == line);
  }
  return 0;
}
