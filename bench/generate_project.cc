// velkaro-generate-project: writes a large synthetic Dream Maker project for
// benchmarking the flattener.
//
// The project is a root OUTDIR/project.dme that includes most .dm files by
// their path from OUTDIR with backslash separators; the other .dm files are
// included by a file in the same folder or in a folder above, by their path
// relative to that file's folder. Every .dm file is reached exactly once by
// the walk, so the flattened size is about the requested size. Each .dm file
// starts with a comment naming it, "// code/area/name.dm", which lets a reader
// of the flattened text check the walk order. The rest is filler of the line
// lengths of real code, with near misses for the include marker: the walk
// sees nothing of a file but its lines and which of them include. Files are
// written one at a time through a small buffer; what is held in memory is one
// short record per file.
//
// stdout: the root file's path (OUTDIR as given joined with project.dme).
// stderr: what was written, as "Project Files: N" (the files the walk reads,
// root included), "Project Lines: N" and "Project Bytes: N", and the counts
// `velkaro-flatten --stats` should print for the root, as "Expected Line
// Count: N", "Expected Total Bytes: N", "Expected Total Files: N", plus
// "Expected Output Bytes: N" (the size of the flattened text with LF).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: velkaro-generate-project [--files N] [--megabytes M] [--seed S]\n"
    "                                [--order FILE] OUTDIR\n"
    "Write a synthetic Dream Maker project into OUTDIR (created if missing) and\n"
    "print the root file's path (OUTDIR as given joined with project.dme).\n"
    "\n"
    "  --files N      number of .dm files (default 10000)\n"
    "  --megabytes M  total size of the project in MB of 10^6 bytes, fractions\n"
    "                 allowed (default 100); lines average about 33 bytes\n"
    "  --seed S       seed of the generator (default 1); same seed, same project\n"
    "  --order FILE   write the paths of the files in walk order, root first,\n"
    "                 one per line, to FILE (paths start with OUTDIR as given)\n"
    "\n"
    "Standard error gets the project's counts and the counts velkaro-flatten\n"
    "--stats should print for the root (\"Expected Line Count: N\" and so on).\n";

constexpr int kMaxMegabytes = 10'000'000;

// ---------------------------------------------------------------------------
// Random numbers: xoshiro256** seeded by splitmix64, so the project depends on
// the seed alone and not on the standard library's distributions.

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    for (auto& word : s_) word = SplitMix(seed);
  }
  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }
  // Uniform in [0, n); n > 0.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>((Next() >> 1) % n); }
  // Uniform in [lo, hi].
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<std::size_t>(hi - lo) + 1));
  }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double p) { return Unit() < p; }
  double Gaussian() {
    const double u = 1.0 - Unit();
    const double v = Unit();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
  template <typename Items>
  const auto& Pick(const Items& items) {
    return items[Below(std::size(items))];
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

// ---------------------------------------------------------------------------
// The names of folders and files, each pool one string of words split once.

std::vector<std::string_view> Split(std::string_view words) {
  std::vector<std::string_view> split;
  for (std::size_t at = 0; at < words.size();) {
    const std::size_t end = std::min(words.find(' ', at), words.size());
    split.push_back(words.substr(at, end - at));
    at = end + 1;
  }
  return split;
}

constexpr std::string_view kAreaNames =
    "__defines __helpers _globalvars _onclick controllers datums game modules world lighting "
    "unit_tests mapping ai effects procs admin events atmospherics power jobs";

constexpr std::string_view kFolderNames =
    "mob mobs living carbon human silicon robot simple_animal hostile friendly machinery "
    "pipes gas_mixture apc smes solars turfs floors walls objects items weapons guns energy "
    "ballistic melee tools devices clothing suits masks shoes gloves under reagents chemistry "
    "recipes food drinks hydroponics seeds plants mining ores cargo shuttle supply security "
    "medical surgery organs genetics research xenobiology telecomms radio antagonists traitor "
    "changeling cult wizard nukeop revolution verbs permissions job_types economy vending "
    "random_events spells actions components elements subsystems processing hud "
    "screen_objects ui tgui client preferences emotes language crafting construction assembly "
    "circuits particles explosions projectiles ammunition vehicles mecha pods holodeck ruins "
    "awaymissions station areas signals keybindings logging database storage containers "
    "paperwork photography instruments games achievements religion library bounties spawners "
    "ghost observer species bodyparts diseases viruses shields fire cooking botany bots "
    "drones borg ninja abductor blob swarmer slime alien animals pets structures furniture "
    "doors windows lockers crates signs decals lights cameras computers consoles "
    "modular_computers programs stock_parts wiremod hacking wires codex quirks";

constexpr std::string_view kFileNames =
    "procs defines life update_icons inventory say emote death examine interactions topic ui "
    "attack attackby movement helpers status_procs init setup verbs vars _module overlays "
    "damage health hud click actions signals subsystem controller datum item object machine "
    "computer console effects sounds animations spawner recipes crafting tools upgrades wires "
    "power process mapping logging admin debug unit_test config stat_panel equipment "
    "abilities powers spells traits components elements emag construction deconstruction "
    "icons lighting containers storage food drinks armor weapons projectile ammo gun melee "
    "throwing grab pull buckle vehicle bodypart organ surgery_step disease reagent_holder "
    "chem_reactions mob_helpers living_defense carbon_defense human_defense shuttle_console "
    "cargo_pack vending job outfit species language radio telecomms access area turf atom "
    "movable global lists text math time sorting";
// ---------------------------------------------------------------------------
// Filler: the lines between the include lines, which the walk only cuts and
// tests for the marker. Their lengths follow those of real Dream Maker code,
// tabs counted, CR LF not: per 10,000 lines, `weight` lines of `lo` to `hi`
// bytes, which makes about 33 bytes a line on disk: 100 MB in 3,000,000 lines.

struct LengthBand {
  int lo;
  int hi;
  int weight;
};

constexpr LengthBand kLengths[] = {{0, 0, 944},    {3, 9, 854},    {10, 19, 1219}, {20, 29, 1845},
                                   {30, 39, 1832}, {40, 49, 1508}, {50, 59, 961},  {60, 69, 463},
                                   {70, 79, 180},  {80, 89, 69},   {90, 99, 48},   {100, 116, 60},
                                   {120, 137, 17}};

// Leading tabs of a line that is not blank, as often as in real code.
constexpr int kIndents[] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4};

// What lines are made of: no double quote, no '#' and no "//", so a filler
// line can neither include nor pass for a file's first line.
constexpr std::string_view kText =
    "var/obj/item/held = null if(istype(held, /obj/item/tool) && held.charge >= 10) "
    "return ..() for(var/mob/living/M in view(7, src)) M.adjust_health(-amount * 0.5) "
    "src.update_icon() spawn(world.tick_lag) qdel(src) list/contents = list() ";

// Lines with a double quote and the marker's near misses, each a head and a
// tail around text, so the include test has its false starts.
struct Shape {
  std::string_view head;
  std::string_view tail;
};

constexpr Shape kQuoted = {"desc = \"", "\""};
constexpr Shape kNearMisses[] = {{"#define ", ""},          {"#includ \"", "\""},
                                 {"# include \"", "\""},    {"#include <", ".dm>"},
                                 {"#Include \"", ".dm\""},  {"#include\t\"", "\""},
                                 {"#include \\\"", ".dm\""}};

// ---------------------------------------------------------------------------
// The project's shape: folders, files and who includes whom.

struct Folder {
  std::string rel;  // path from OUTDIR with '/', no trailing separator
  std::string name;
  int parent = -1;
  int depth = 0;  // "code" is 1
  std::vector<int> subfolders;
  std::vector<int> files;  // file indices, first in name order once sorted
};

struct File {
  int folder = 0;
  std::string name;           // file name with ".dm"
  int parent = -1;            // including file, -1 for the root
  std::string include_name;   // the name as written in the includer's line
  std::uint64_t budget = 0;   // bytes to write, CR LF included
  std::vector<int> children;  // included files, in line order
};

// A name not yet used among the taken ones: one pool word, or two joined, or a
// numbered one once those keep colliding.
std::string FreshName(Rng& rng, const std::vector<std::string_view>& pool,
                      std::vector<std::string>& taken, std::string_view suffix) {
  auto free = [&](const std::string& name) {
    return std::find(taken.begin(), taken.end(), name) == taken.end();
  };
  std::string name;
  for (int attempt = 0; attempt < 12; ++attempt) {
    name.assign(rng.Pick(pool));
    if (attempt >= 4) name.append("_").append(rng.Pick(pool));
    name.append(suffix);
    if (free(name)) {
      taken.push_back(name);
      return name;
    }
  }
  const std::string stem(rng.Pick(pool));
  for (int number = 2;; ++number) {
    name = stem + "_" + std::to_string(number) + std::string(suffix);
    if (free(name)) {
      taken.push_back(name);
      return name;
    }
  }
}

class Project {
 public:
  Project(std::size_t files, Rng& rng) : rng_(rng) {
    MakeFolders(files);
    MakeFiles(files);
    SortTree();
    AssignIncluders();
  }

  std::vector<Folder> folders;
  std::vector<File> files;  // in folder depth-first order
  std::vector<int> root_children;

  std::string RelPath(const File& file) const {
    return folders[static_cast<std::size_t>(file.folder)].rel + "/" + file.name;
  }

  // Walk order: depth first from the root's includes.
  template <typename Visit>
  void ForEachInWalkOrder(Visit visit) const {
    std::vector<std::pair<const std::vector<int>*, std::size_t>> stack;
    stack.emplace_back(&root_children, 0);
    while (!stack.empty()) {
      auto& [list, next] = stack.back();
      if (next == list->size()) {
        stack.pop_back();
        continue;
      }
      const int index = (*list)[next++];
      visit(index);
      stack.emplace_back(&files[static_cast<std::size_t>(index)].children, 0);
    }
  }

 private:
  void MakeFolders(std::size_t file_count) {
    const std::size_t total = std::max<std::size_t>(1, (file_count + 5) / 9);
    AddFolder(-1, "code");
    if (total >= 8) AddFolder(-1, "interface");
    // Shares of the folders at each depth below code/: a handful of areas,
    // then wider levels.
    const std::size_t areas =
        std::min<std::size_t>(std::max<std::size_t>(total / 20, 3), area_names_.size());
    while (folders.size() < total) {
      const std::size_t made = folders.size();
      int parent = 0;
      int depth = 2;
      if (made - (total >= 8 ? 2 : 1) < areas) {
        parent = 0;
      } else {
        // Below an existing folder of depth 2..4, shallower ones a little more
        // often; interface/ gets a few subfolders too.
        for (;;) {
          parent = static_cast<int>(rng_.Below(folders.size()));
          const int d = folders[static_cast<std::size_t>(parent)].depth;
          if (folders[static_cast<std::size_t>(parent)].name == "interface") {
            if (rng_.Chance(0.2)) break;
            continue;
          }
          if (d < 2 || d > 4) continue;
          if (rng_.Chance(d == 2 ? 0.9 : d == 3 ? 0.6 : 0.35)) break;
        }
        depth = folders[static_cast<std::size_t>(parent)].depth + 1;
      }
      std::vector<std::string> names;
      for (int sub : folders[static_cast<std::size_t>(parent)].subfolders) {
        names.push_back(folders[static_cast<std::size_t>(sub)].name);
      }
      const std::string name = depth == 2 && parent == 0
                                   ? FreshName(rng_, area_names_, names, "")
                                   : FreshName(rng_, folder_names_, names, "");
      AddFolder(parent, name);
    }
  }

  void AddFolder(int parent, const std::string& name) {
    Folder folder;
    folder.name = name;
    folder.parent = parent;
    if (parent < 0) {
      folder.rel = name;
      folder.depth = 1;
    } else {
      const Folder& up = folders[static_cast<std::size_t>(parent)];
      folder.rel = up.rel + "/" + name;
      folder.depth = up.depth + 1;
    }
    folders.push_back(std::move(folder));
    if (parent >= 0) {
      folders[static_cast<std::size_t>(parent)].subfolders.push_back(
          static_cast<int>(folders.size() - 1));
    }
  }

  void MakeFiles(std::size_t count) {
    // Folders hold uneven numbers of files; interface/ only a few.
    std::vector<double> cumulative(folders.size());
    double sum = 0;
    for (std::size_t i = 0; i < folders.size(); ++i) {
      sum += folders[i].rel.starts_with("interface") ? 0.3 : 0.3 + rng_.Unit() * 1.7;
      cumulative[i] = sum;
    }
    std::vector<std::vector<std::string>> taken(folders.size());
    files.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
      // Each folder gets one file first, then files go where the weights say.
      std::size_t folder = n;
      if (n >= folders.size()) {
        const double pick = rng_.Unit() * sum;
        folder = static_cast<std::size_t>(
            std::upper_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
        folder = std::min(folder, folders.size() - 1);
      }
      File file;
      file.folder = static_cast<int>(folder);
      file.name = FreshName(rng_, file_names_, taken[folder], ".dm");
      files.push_back(std::move(file));
    }
  }

  // Renumbers the files in depth-first folder order, each folder's files in
  // name order before its subfolders, subfolders in name order.
  void SortTree() {
    for (Folder& folder : folders) {
      std::sort(folder.subfolders.begin(), folder.subfolders.end(), [&](int a, int b) {
        return folders[static_cast<std::size_t>(a)].name <
               folders[static_cast<std::size_t>(b)].name;
      });
      folder.files.clear();
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      folders[static_cast<std::size_t>(files[i].folder)].files.push_back(static_cast<int>(i));
    }
    std::vector<File> sorted;
    sorted.reserve(files.size());
    std::vector<int> stack;
    for (int top = static_cast<int>(folders.size()) - 1; top >= 0; --top) {
      if (folders[static_cast<std::size_t>(top)].parent < 0) stack.push_back(top);
    }
    std::sort(stack.begin(), stack.end(), [&](int a, int b) {
      return folders[static_cast<std::size_t>(a)].name > folders[static_cast<std::size_t>(b)].name;
    });
    while (!stack.empty()) {
      const int f = stack.back();
      stack.pop_back();
      Folder& folder = folders[static_cast<std::size_t>(f)];
      std::sort(folder.files.begin(), folder.files.end(), [&](int a, int b) {
        return files[static_cast<std::size_t>(a)].name < files[static_cast<std::size_t>(b)].name;
      });
      for (int& index : folder.files) {
        sorted.push_back(std::move(files[static_cast<std::size_t>(index)]));
        index = static_cast<int>(sorted.size() - 1);
      }
      for (auto sub = folder.subfolders.rbegin(); sub != folder.subfolders.rend(); ++sub) {
        stack.push_back(*sub);
      }
    }
    files = std::move(sorted);
  }

  // About a quarter of the files are included by an earlier file of their own
  // folder (half of those), of the folder above or of the one above that, one
  // of the first few files of that folder as a project's hub files would be;
  // the rest by the root.
  void AssignIncluders() {
    std::vector<int> candidates[3];
    for (std::size_t i = 0; i < files.size(); ++i) {
      File& file = files[i];
      int folder = file.folder;
      for (auto& level : candidates) {
        level.clear();
        if (folder < 0) continue;
        const Folder& f = folders[static_cast<std::size_t>(folder)];
        for (int index : f.files) {
          if (index >= static_cast<int>(i) || level.size() == 3) break;
          level.push_back(index);
        }
        folder = f.parent;
      }
      const double roll = rng_.Unit();
      const int wanted = roll < 0.5 ? 0 : roll < 0.85 ? 1 : 2;
      int level = -1;
      for (int l = wanted; l >= 0 && level < 0; --l) {
        if (!candidates[l].empty()) level = l;
      }
      for (int l = wanted + 1; l < 3 && level < 0; ++l) {
        if (!candidates[l].empty()) level = l;
      }
      if (level >= 0 && rng_.Chance(0.25)) {
        const auto& pool = candidates[level];
        file.parent = pool[rng_.Below(pool.size())];
        files[static_cast<std::size_t>(file.parent)].children.push_back(static_cast<int>(i));
        file.include_name = RelativeName(files[static_cast<std::size_t>(file.parent)].folder, file);
      } else {
        file.parent = -1;
        root_children.push_back(static_cast<int>(i));
        file.include_name = RelativeName(-1, file);
      }
    }
  }

  // The file's path from the folder (or from OUTDIR for -1), separated by
  // backslashes; nested includes now and then use slashes, and about one in a
  // hundred names differs in letter case from the file on disk.
  std::string RelativeName(int from_folder, const File& file) {
    std::vector<std::string_view> parts;
    parts.emplace_back(file.name);
    for (int f = file.folder; f != from_folder; f = folders[static_cast<std::size_t>(f)].parent) {
      parts.emplace_back(folders[static_cast<std::size_t>(f)].name);
    }
    std::reverse(parts.begin(), parts.end());
    const char separator = from_folder >= 0 && rng_.Chance(0.03) ? '/' : '\\';
    std::string name;
    for (std::string_view part : parts) {
      if (!name.empty()) name.push_back(separator);
      name.append(part);
    }
    if (rng_.Chance(0.01)) {
      const std::size_t part = rng_.Below(parts.size());
      std::size_t pos = 0;
      for (std::size_t p = 0; p < part; ++p) pos += parts[p].size() + 1;
      while (pos < name.size() && !(name[pos] >= 'a' && name[pos] <= 'z')) ++pos;
      if (pos < name.size()) name[pos] = static_cast<char>(name[pos] - 'a' + 'A');
    }
    return name;
  }

  const std::vector<std::string_view> area_names_ = Split(kAreaNames);
  const std::vector<std::string_view> folder_names_ = Split(kFolderNames);
  const std::vector<std::string_view> file_names_ = Split(kFileNames);
  Rng& rng_;
};

// ---------------------------------------------------------------------------
// Writing.

[[noreturn]] void FailOn(std::string_view what, const fs::path& path) {
  const int error = errno;  // before anything below can change it
  throw std::runtime_error(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

// A file opened for writing and closed on every path out; a failed write,
// flush included, is an error.
class OutputFile {
 public:
  explicit OutputFile(fs::path path)
      : path_(std::move(path)), file_(std::fopen(path_.c_str(), "wb")) {
    if (!file_) FailOn("cannot create", path_);
  }

  void Write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
      FailOn("cannot write", path_);
    }
  }

  void Close() {
    if (std::fclose(file_.release()) != 0) FailOn("cannot write", path_);
  }

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  fs::path path_;
  std::unique_ptr<std::FILE, Closer> file_;
};

struct Counts {
  std::uint64_t disk_bytes = 0;
  std::uint64_t disk_lines = 0;
  std::uint64_t out_lines = 0;        // lines that reach the flattened text
  std::uint64_t out_stats_bytes = 0;  // their lengths plus 2 each (--stats)
  std::uint64_t out_lf_bytes = 0;     // their lengths plus 1 each (stdout)
  std::uint64_t files = 0;
};

// One open file at a time, written through a buffer of a quarter megabyte.
class Writer {
 public:
  explicit Writer(Counts& counts) : counts_(counts) { buffer_.reserve(kCapacity + 4096); }

  void Open(const fs::path& path) {
    file_.emplace(path);
    file_bytes_ = 0;
    ++counts_.files;
  }

  void Close() {
    Flush();
    file_->Close();
    file_.reset();
  }

  // A line and its CR LF. include_line: the walk replaces it (or passes it
  // over), so it does not reach the flattened text.
  void Line(std::string_view text, bool include_line = false) {
    buffer_.append(text).append("\r\n");
    file_bytes_ += text.size() + 2;
    counts_.disk_bytes += text.size() + 2;
    ++counts_.disk_lines;
    if (!include_line) {
      ++counts_.out_lines;
      counts_.out_stats_bytes += text.size() + 2;
      counts_.out_lf_bytes += text.size() + 1;
    }
    if (buffer_.size() >= kCapacity) Flush();
  }

  std::uint64_t FileBytes() const { return file_bytes_; }

 private:
  static constexpr std::size_t kCapacity = 1 << 18;

  void Flush() {
    file_->Write(buffer_);
    buffer_.clear();
  }

  Counts& counts_;
  std::optional<OutputFile> file_;
  std::string buffer_;
  std::uint64_t file_bytes_ = 0;
};

// The .dm files: the comment naming the file, filler, and the include lines
// all at the top or spread through the file.
class CodeWriter {
 public:
  CodeWriter(Rng& rng, Writer& out) : rng_(rng), out_(out) {
    for (const LengthBand& band : kLengths) length_weights_ += band.weight;
  }

  // Writes one .dm file of about `budget` bytes with the include lines.
  void WriteFile(std::uint64_t budget, const std::vector<std::string>& includes,
                 std::string_view rel_path) {
    line_.assign("// ").append(rel_path);
    if (rng_.Chance(0.6)) {
      line_.append(" - ");
      Text(static_cast<std::size_t>(rng_.Between(12, 40)));
    }
    out_.Line(line_);
    const bool includes_first = rng_.Chance(0.5);
    for (std::size_t i = 0; i < includes.size(); ++i) {
      // Spread: include i comes once the file holds its share of the budget.
      while (!includes_first && out_.FileBytes() * (includes.size() + 1) < budget * (i + 1)) {
        Filler();
      }
      line_.assign("#include \"").append(includes[i]).append("\"");
      out_.Line(line_, true);
    }
    while (out_.FileBytes() < budget) Filler();
  }

 private:
  void Filler() {
    const std::size_t length = Length();
    line_.clear();
    if (length > 0) {
      // As many lines with '#' and with quotes as real code has; the '#' ones
      // start at the margin, as directives do.
      const std::size_t roll = rng_.Below(100);
      if (roll < 2) {
        Shaped(rng_.Pick(kNearMisses), length);
      } else {
        line_.append(
            std::min<std::size_t>(static_cast<std::size_t>(rng_.Pick(kIndents)), length / 2), '\t');
        if (roll < 17) {
          Shaped(kQuoted, length);
        } else {
          Text(length - line_.size());
        }
      }
    }
    out_.Line(line_);
  }

  std::size_t Length() {
    int pick = static_cast<int>(rng_.Below(static_cast<std::size_t>(length_weights_)));
    for (const LengthBand& band : kLengths) {
      if (pick < band.weight) return static_cast<std::size_t>(rng_.Between(band.lo, band.hi));
      pick -= band.weight;
    }
    return 0;
  }

  // The shape's head, text, its tail; plain text where the line is too short.
  void Shaped(const Shape& shape, std::size_t length) {
    const std::size_t frame = line_.size() + shape.head.size() + shape.tail.size();
    if (length <= frame) {
      Text(length - line_.size());
      return;
    }
    line_.append(shape.head);
    Text(length - frame);
    line_.append(shape.tail);
  }

  // `count` bytes of kText from random places.
  void Text(std::size_t count) {
    while (count > 0) {
      const std::size_t from = rng_.Below(kText.size());
      const std::size_t take = std::min(count, kText.size() - from);
      line_.append(kText.substr(from, take));
      count -= take;
    }
  }

  Rng& rng_;
  Writer& out_;
  int length_weights_ = 0;
  std::string line_;
};

// The root: an environment file's layout with the includes between
// BEGIN_INCLUDE and END_INCLUDE, map files last.
std::vector<std::string> RootHead() {
  return {
      "// DM Environment file for project.dme.",
      "// All manual changes should be made outside the BEGIN_ and END_ blocks.",
      "// New source code should be placed in .dm files: choose File/New --> Code File.",
      "",
      "// BEGIN_INTERNALS",
      "// END_INTERNALS",
      "",
      "// BEGIN_FILE_DIR",
      "#define FILE_DIR .",
      "// END_FILE_DIR",
      "",
      "// BEGIN_PREFERENCES",
      "#define DEBUG",
      "// END_PREFERENCES",
      "",
      "// BEGIN_INCLUDE",
  };
}

constexpr std::string_view kMaps[] = {"station", "runtime_station", "centcom", "mining_base"};

std::uint64_t RootBytes(const Project& project) {
  std::uint64_t bytes = 0;
  for (const std::string& line : RootHead()) bytes += line.size() + 2;
  for (int index : project.root_children) {
    bytes += std::string_view("#include \"\"").size() +
             project.files[static_cast<std::size_t>(index)].include_name.size() + 2;
  }
  for (std::string_view map : kMaps) {
    bytes += std::string_view("#include \"maps\\.dmp\"").size() + map.size() + 2;
  }
  bytes += std::string_view("// END_INCLUDE").size() + 2;
  return bytes;
}

void WriteRoot(const Project& project, const fs::path& path, Writer& out) {
  out.Open(path);
  for (const std::string& line : RootHead()) out.Line(line);
  std::string line;
  for (int index : project.root_children) {
    line.assign("#include \"")
        .append(project.files[static_cast<std::size_t>(index)].include_name)
        .append("\"");
    out.Line(line, true);
  }
  for (std::string_view map : kMaps) {
    line.assign("#include \"maps\\").append(map).append(".dmp\"");
    out.Line(line, true);
  }
  out.Line("// END_INCLUDE");
  out.Close();
}

// Byte budgets: uneven (log-normal, at most 40 times the mean) and summing to
// what is left once the root is written.
void AssignBudgets(Project& project, std::uint64_t total, Rng& rng) {
  std::vector<double> weights(project.files.size());
  double sum = 0;
  for (double& w : weights) {
    w = std::exp(0.9 * rng.Gaussian());
    sum += w;
  }
  const double mean = sum / static_cast<double>(weights.size());
  sum = 0;
  for (double& w : weights) {
    w = std::min(w, 40 * mean);
    sum += w;
  }
  for (std::size_t i = 0; i < weights.size(); ++i) {
    project.files[i].budget =
        static_cast<std::uint64_t>(static_cast<double>(total) * weights[i] / sum);
  }
}

// ---------------------------------------------------------------------------

struct Options {
  std::size_t files = 10000;
  double megabytes = 100;
  std::uint64_t seed = 1;
  std::string order;
  std::string outdir;
};

int UsageError(const std::string& why) {
  std::fprintf(stderr, "velkaro-generate-project: %s\n%s", why.c_str(), kUsage);
  return 2;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int Generate(const Options& options) {
  // Paths are printed as OUTDIR was given: absolute for an absolute OUTDIR.
  const fs::path outdir(options.outdir);
  fs::create_directories(outdir);
  Rng rng(options.seed);
  Project project(options.files, rng);

  const auto total = static_cast<std::uint64_t>(options.megabytes * 1e6);
  const std::uint64_t root_bytes = RootBytes(project);
  AssignBudgets(project, total > root_bytes ? total - root_bytes : 0, rng);

  for (const Folder& folder : project.folders) fs::create_directories(outdir / folder.rel);
  fs::create_directories(outdir / "maps");

  std::optional<OutputFile> order;
  if (!options.order.empty()) order.emplace(options.order);
  auto list = [&](const fs::path& path) {
    if (order) order->Write(path.string() + '\n');
  };

  Counts counts;
  Writer out(counts);
  const fs::path root = outdir / "project.dme";
  WriteRoot(project, root, out);
  list(root);

  // Files in walk order, each sized so that the total follows the budgets
  // even where a file ran over its own.
  CodeWriter code(rng, out);
  std::uint64_t planned = root_bytes;
  std::vector<std::string> includes;
  project.ForEachInWalkOrder([&](int index) {
    const File& file = project.files[static_cast<std::size_t>(index)];
    planned += file.budget;
    const std::uint64_t written = counts.disk_bytes;
    const std::uint64_t budget = planned > written ? planned - written : 0;
    includes.clear();
    for (int child : file.children) {
      includes.push_back(project.files[static_cast<std::size_t>(child)].include_name);
    }
    const std::string rel = project.RelPath(file);
    const fs::path path = outdir / rel;
    out.Open(path);
    code.WriteFile(budget, includes, rel);
    out.Close();
    list(path);
  });

  // Map files, which the walk passes over: not counted with the code.
  Counts map_counts;
  Writer map_out(map_counts);
  for (std::string_view map : kMaps) {
    map_out.Open(outdir / "maps" / (std::string(map) + ".dmp"));
    map_out.Line("// A map: the walk passes over it unread.", true);
    map_out.Line("\"aa\" = (/turf/open/space,/area/space)", true);
    map_out.Close();
  }
  if (order) order->Close();

  std::printf("%s\n", root.c_str());
  std::fprintf(stderr,
               "velkaro-generate-project: wrote %s: %zu .dm files in %zu folders\n"
               "Project Files: %llu\nProject Lines: %llu\nProject Bytes: %llu\n"
               "Expected Line Count: %llu\nExpected Total Bytes: %llu\nExpected Total Files: %zu\n"
               "Expected Output Bytes: %llu\n",
               outdir.c_str(), project.files.size(), project.folders.size(),
               static_cast<unsigned long long>(counts.files),
               static_cast<unsigned long long>(counts.disk_lines),
               static_cast<unsigned long long>(counts.disk_bytes),
               static_cast<unsigned long long>(counts.out_lines),
               static_cast<unsigned long long>(counts.out_stats_bytes), project.files.size() + 1,
               static_cast<unsigned long long>(counts.out_lf_bytes));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool has_value = false;
    if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
      has_value = true;
    }
    auto take = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--files") {
      if (!take() || !ParseNumber(value, options.files) || options.files == 0) {
        return UsageError("--files wants a whole number of at least 1");
      }
    } else if (arg == "--megabytes") {
      if (!take() || !ParseNumber(value, options.megabytes) || !(options.megabytes > 0) ||
          options.megabytes > kMaxMegabytes) {
        return UsageError("--megabytes wants a number above 0 and at most " +
                          std::to_string(kMaxMegabytes));
      }
    } else if (arg == "--seed") {
      if (!take() || !ParseNumber(value, options.seed))
        return UsageError("--seed wants a whole number");
    } else if (arg == "--order") {
      if (!take() || value.empty()) return UsageError("--order wants a file name");
      options.order = value;
    } else if (arg.size() > 1 && arg.front() == '-') {
      return UsageError("unknown option '" + std::string(argv[i]) + "'");
    } else if (options.outdir.empty()) {
      options.outdir = arg;
    } else {
      return UsageError("more than one OUTDIR given");
    }
  }
  if (options.outdir.empty()) return UsageError("no OUTDIR given");
  try {
    return Generate(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velkaro-generate-project: %s\n", error.what());
    return 1;
  }
}
