// velkaro-generate-project: writes a large synthetic Dream Maker project for
// benchmarking the flattener.
//
// The project is a root OUTDIR/project.dme that includes most .dm files by
// their path from OUTDIR with backslash separators; the other .dm files are
// included by a file in the same folder or in a folder above, by their path
// relative to that file's folder. Every .dm file is reached exactly once by
// the walk, so the flattened size is about the requested size. Each .dm file
// starts with a comment naming it, "// code/area/name.dm", which lets a reader
// of the flattened text check the walk order. Files are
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

// Average bytes per line on disk, CR LF included: 100 MB in 3,000,000 lines.
constexpr double kLineBytes = 100.0 / 3.0;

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
    return lo + static_cast<int>(Below(static_cast<std::size_t>(hi - lo + 1)));
  }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double p) { return Unit() < p; }
  double Gaussian() {
    const double u = 1.0 - Unit();
    const double v = Unit();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

// ---------------------------------------------------------------------------
// Vocabulary.

using Words = std::string_view;

constexpr Words kAreaNames[] = {
    "__defines", "__helpers", "_globalvars", "_onclick",     "controllers", "datums", "game",
    "modules",   "world",     "lighting",    "unit_tests",   "mapping",     "ai",     "effects",
    "procs",     "admin",     "events",      "atmospherics", "power",       "jobs",
};

constexpr Words kFolderNames[] = {
    "mob",
    "mobs",
    "living",
    "carbon",
    "human",
    "silicon",
    "robot",
    "simple_animal",
    "hostile",
    "friendly",
    "machinery",
    "pipes",
    "gas_mixture",
    "apc",
    "smes",
    "solars",
    "turfs",
    "floors",
    "walls",
    "objects",
    "items",
    "weapons",
    "guns",
    "energy",
    "ballistic",
    "melee",
    "tools",
    "devices",
    "clothing",
    "suits",
    "masks",
    "shoes",
    "gloves",
    "under",
    "reagents",
    "chemistry",
    "recipes",
    "food",
    "drinks",
    "hydroponics",
    "seeds",
    "plants",
    "mining",
    "ores",
    "cargo",
    "shuttle",
    "supply",
    "security",
    "medical",
    "surgery",
    "organs",
    "genetics",
    "research",
    "xenobiology",
    "telecomms",
    "radio",
    "antagonists",
    "traitor",
    "changeling",
    "cult",
    "wizard",
    "nukeop",
    "revolution",
    "verbs",
    "permissions",
    "job_types",
    "economy",
    "vending",
    "random_events",
    "spells",
    "actions",
    "components",
    "elements",
    "subsystems",
    "processing",
    "hud",
    "screen_objects",
    "ui",
    "tgui",
    "client",
    "preferences",
    "emotes",
    "language",
    "crafting",
    "construction",
    "assembly",
    "circuits",
    "particles",
    "explosions",
    "projectiles",
    "ammunition",
    "vehicles",
    "mecha",
    "pods",
    "holodeck",
    "ruins",
    "awaymissions",
    "station",
    "areas",
    "signals",
    "keybindings",
    "logging",
    "database",
    "storage",
    "containers",
    "paperwork",
    "photography",
    "instruments",
    "games",
    "achievements",
    "religion",
    "library",
    "bounties",
    "spawners",
    "ghost",
    "observer",
    "species",
    "bodyparts",
    "diseases",
    "viruses",
    "shields",
    "fire",
    "cooking",
    "botany",
    "bots",
    "drones",
    "borg",
    "ninja",
    "abductor",
    "blob",
    "swarmer",
    "slime",
    "alien",
    "animals",
    "pets",
    "structures",
    "furniture",
    "doors",
    "windows",
    "lockers",
    "crates",
    "signs",
    "decals",
    "lights",
    "cameras",
    "computers",
    "consoles",
    "modular_computers",
    "programs",
    "stock_parts",
    "wiremod",
    "hacking",
    "wires",
    "codex",
    "quirks",
};

constexpr Words kFileNames[] = {
    "procs",
    "defines",
    "life",
    "update_icons",
    "inventory",
    "say",
    "emote",
    "death",
    "examine",
    "interactions",
    "topic",
    "ui",
    "attack",
    "attackby",
    "movement",
    "helpers",
    "status_procs",
    "init",
    "setup",
    "verbs",
    "vars",
    "_module",
    "overlays",
    "damage",
    "health",
    "hud",
    "click",
    "actions",
    "signals",
    "subsystem",
    "controller",
    "datum",
    "item",
    "object",
    "machine",
    "computer",
    "console",
    "effects",
    "sounds",
    "animations",
    "spawner",
    "recipes",
    "crafting",
    "tools",
    "upgrades",
    "wires",
    "power",
    "process",
    "mapping",
    "logging",
    "admin",
    "debug",
    "unit_test",
    "config",
    "stat_panel",
    "equipment",
    "abilities",
    "powers",
    "spells",
    "traits",
    "components",
    "elements",
    "emag",
    "construction",
    "deconstruction",
    "icons",
    "lighting",
    "containers",
    "storage",
    "food",
    "drinks",
    "armor",
    "weapons",
    "projectile",
    "ammo",
    "gun",
    "melee",
    "throwing",
    "grab",
    "pull",
    "buckle",
    "vehicle",
    "bodypart",
    "organ",
    "surgery_step",
    "disease",
    "reagent_holder",
    "chem_reactions",
    "mob_helpers",
    "living_defense",
    "carbon_defense",
    "human_defense",
    "shuttle_console",
    "cargo_pack",
    "vending",
    "job",
    "outfit",
    "species",
    "language",
    "radio",
    "telecomms",
    "access",
    "area",
    "turf",
    "atom",
    "movable",
    "global",
    "lists",
    "text",
    "math",
    "time",
    "sorting",
};

constexpr Words kBaseTypes[] = {
    "/mob",
    "/mob/living",
    "/mob/living/carbon",
    "/mob/living/carbon/human",
    "/mob/living/silicon",
    "/mob/living/simple_animal",
    "/obj",
    "/obj/item",
    "/obj/item/clothing",
    "/obj/item/gun",
    "/obj/item/weapon",
    "/obj/item/stack",
    "/obj/item/reagent_containers",
    "/obj/machinery",
    "/obj/machinery/computer",
    "/obj/structure",
    "/obj/effect",
    "/turf",
    "/turf/open/floor",
    "/turf/closed/wall",
    "/area",
    "/datum",
    "/datum/component",
    "/datum/element",
    "/datum/reagent",
    "/datum/action",
    "/datum/controller/subsystem",
    "/datum/gas_mixture",
    "/atom",
    "/atom/movable",
    "/client",
    "/datum/antagonist",
    "/datum/job",
};

constexpr Words kVerbs[] = {
    "update",  "handle",    "process", "check", "get",    "set",     "apply",  "remove", "add",
    "try",     "can",       "on",      "do",    "toggle", "refresh", "spawn",  "create", "destroy",
    "reset",   "calculate", "find",    "show",  "hide",   "play",    "start",  "stop",   "finish",
    "attempt", "adjust",    "equip",   "drop",  "throw",  "heal",    "damage", "notify", "log",
};

constexpr Words kNouns[] = {
    "icon",  "overlays", "charge",   "health",   "damage",   "target",      "user",     "item",
    "power", "state",    "status",   "contents", "reagents", "temperature", "pressure", "oxygen",
    "fire",  "light",    "sound",    "message",  "mode",     "cooldown",    "timer",    "delay",
    "range", "amount",   "owner",    "holder",   "parent",   "loc",         "area",     "turf",
    "mob",   "client",   "ammo",     "cell",     "wires",    "panel",       "access",   "id_card",
    "radio", "channel",  "name",     "desc",     "color",    "alpha",       "layer",    "plane",
    "armor", "speed",    "slowdown", "stamina",  "blood",    "organ",       "limb",     "brain",
    "heart", "lungs",    "eyes",     "hands",    "mood",
};

constexpr Words kWords[] = {
    "the",         "a",        "this",    "that",    "it",      "you",     "your",     "is",
    "are",         "was",      "be",      "not",     "can",     "will",    "should",   "when",
    "if",          "then",     "with",    "without", "from",    "into",    "on",       "off",
    "of",          "to",       "for",     "all",     "any",     "each",    "some",     "no",
    "more",        "less",     "station", "crew",    "door",    "airlock", "power",    "cell",
    "charge",      "beam",     "laser",   "energy",  "gun",     "tool",    "wrench",   "crowbar",
    "screwdriver", "welder",   "wire",    "panel",   "console", "machine", "item",     "hand",
    "arm",         "leg",      "head",    "body",    "blood",   "fire",    "gas",      "air",
    "pressure",    "heat",     "cold",    "light",   "dark",    "loud",    "quiet",    "small",
    "large",       "broken",   "working", "ready",   "empty",   "full",    "open",     "closed",
    "locked",      "unlocked", "hums",    "beeps",   "clicks",  "sparks",  "flickers", "glows",
    "rattles",     "starts",   "stops",   "breaks",  "opens",   "closes",  "here",     "there",
    "now",         "again",    "already", "still",   "only",    "just",    "too",
};

constexpr Words kSpans[] = {"span_notice",      "span_warning", "span_danger", "span_userdanger",
                            "span_boldwarning", "span_info",    "span_alert"};

constexpr Words kCalls[] = {
    "update_appearance",
    "update_icon",
    "qdel",
    "playsound",
    "addtimer",
    "add_overlay",
    "cut_overlays",
    "forceMove",
    "visible_message",
    "audible_message",
    "balloon_alert",
    "log_game",
    "message_admins",
    "SEND_SIGNAL",
    "RegisterSignal",
    "UnregisterSignal",
    "do_after",
    "get_turf",
    "locate",
    "pick",
    "prob",
    "rand",
    "clamp",
    "round",
    "max",
    "min",
    "length",
    "istype",
    "isturf",
    "ismob",
    "isliving",
    "CHECK_TICK",
    "sleep",
    "stack_trace",
    "LAZYADD",
    "LAZYREMOVE",
    "LAZYLEN",
    "START_PROCESSING",
    "STOP_PROCESSING",
    "new_loc",
    "adjustBruteLoss",
    "adjustFireLoss",
    "apply_damage",
};

constexpr Words kValues[] = {
    "TRUE",        "FALSE",
    "null",        "0",
    "1",           "2",
    "5",           "10",
    "20",          "50",
    "100",         "0.5",
    "1.5",         "src",
    "user",        "usr",
    "loc",         "world.time",
    "SECONDS",     "MINUTES",
    "DEAD",        "CONSCIOUS",
    "UNCONSCIOUS", "BRUTE",
    "BURN",        "TOX",
    "OXY",         "NORTH",
    "SOUTH",       "EAST",
    "WEST",        "COLOR_RED",
    "COLOR_BLUE",  "LIGHT_COLOR_FIRE",
    "T20C",        "ONE_ATMOSPHERE",
    "INFINITY",
};

constexpr Words kVarPrefixes[] = {"",      "",         "",      "max_", "last_",
                                  "base_", "current_", "next_", "old_", "new_"};
constexpr Words kVarSuffixes[] = {"",        "",      "",      "_cooldown", "_delay",
                                  "_amount", "_type", "_list", "_state",    "_mod"};
constexpr Words kVarTypes[] = {
    "", "", "", "list/", "obj/item/", "mob/living/", "datum/", "turf/", "atom/", "obj/machinery/"};
constexpr Words kDefineWords[] = {"DEFAULT",  "MAX",   "MIN",  "BASE",  "TRAIT", "COMSIG", "FLAG",
                                  "COOLDOWN", "DELAY", "SLOT", "LAYER", "PLANE", "MODE"};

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
template <std::size_t N>
std::string FreshName(Rng& rng, const Words (&pool)[N], std::vector<std::string>& taken,
                      std::string_view suffix) {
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
        std::min<std::size_t>(std::max<std::size_t>(total / 20, 3), std::size(kAreaNames));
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
      const std::string name = depth == 2 && parent == 0 ? FreshName(rng_, kAreaNames, names, "")
                                                         : FreshName(rng_, kFolderNames, names, "");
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
      file.name = FreshName(rng_, kFileNames, taken[folder], ".dm");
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

  Rng& rng_;
};

// ---------------------------------------------------------------------------
// Writing.

struct Counts {
  std::uint64_t disk_bytes = 0;
  std::uint64_t disk_lines = 0;
  std::uint64_t out_lines = 0;        // lines that reach the flattened text
  std::uint64_t out_stats_bytes = 0;  // their lengths plus 2 each (--stats)
  std::uint64_t out_lf_bytes = 0;     // their lengths plus 1 each (stdout)
  std::uint64_t files = 0;
};

// One open file written through a buffer of a quarter megabyte.
class Writer {
 public:
  explicit Writer(Counts& counts) : counts_(counts) { buffer_.reserve(kCapacity + 4096); }
  ~Writer() {
    if (file_) std::fclose(file_);
  }

  void Open(const fs::path& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
      throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    file_bytes_ = 0;
    ++counts_.files;
  }

  void Close(const fs::path& path) {
    Flush();
    if (std::fclose(file_) != 0) {
      file_ = nullptr;
      throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    file_ = nullptr;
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
  const Counts& counts() const { return counts_; }

 private:
  static constexpr std::size_t kCapacity = 1 << 18;

  void Flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      throw std::runtime_error(std::string("write failed: ") + std::strerror(errno));
    }
    buffer_.clear();
  }

  Counts& counts_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::uint64_t file_bytes_ = 0;
};

// Dream Maker-looking code. Lines come out at about kLineBytes on average:
// whenever the lines so far are shorter than that, the next ones are made
// from longer pieces, and the other way round.
class CodeWriter {
 public:
  CodeWriter(Rng& rng, Writer& out) : rng_(rng), out_(out) {}

  // Writes one .dm file of about `budget` bytes with the include lines.
  void WriteFile(const File& file, std::uint64_t budget, const std::vector<std::string>& includes,
                 std::string_view rel_path) {
    budget_ = budget;
    type_.assign(rng_.Pick(kBaseTypes)).append("/").append(rng_.Pick(kFolderNames));
    if (rng_.Chance(0.5)) {
      type_.append("/").append(std::string_view(file.name).substr(0, file.name.size() - 3));
    }
    line_.assign("// ").append(rel_path);
    if (rng_.Chance(0.6)) line_.append(" - ").append(Sentence(3, 7));
    Emit();
    const bool includes_first = rng_.Chance(0.5);
    std::size_t next_include = 0;
    auto due = [&](std::size_t i) {
      if (includes_first) return true;
      return out_.FileBytes() * (includes.size() + 1) >= budget_ * (i + 1);
    };
    bool first = true;
    while (out_.FileBytes() < budget_ || next_include < includes.size()) {
      bool wrote_include = false;
      while (next_include < includes.size() && (due(next_include) || out_.FileBytes() >= budget_)) {
        if (!wrote_include && !first) Blank();
        line_.assign("#include \"").append(includes[next_include++]).append("\"");
        out_.Line(line_, true);
        wrote_include = true;
      }
      if (out_.FileBytes() >= budget_) break;
      if (!first || wrote_include) Blank();
      first = false;
      Block();
    }
  }

 private:
  bool Long() const {
    const Counts& c = out_.counts();
    return static_cast<double>(c.disk_bytes) < static_cast<double>(c.disk_lines) * kLineBytes;
  }
  bool Full() const { return out_.FileBytes() >= budget_; }

  void Emit() { out_.Line(line_); }
  void Blank() {
    line_.clear();
    Emit();
  }
  void Indent(int tabs) {
    line_.clear();
    line_.append(static_cast<std::size_t>(tabs), '\t');
  }

  std::string Sentence(int lo, int hi) {
    if (!Long()) hi = lo + (hi - lo) / 2;
    const int count = rng_.Between(lo, hi);
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i) text.push_back(' ');
      text.append(rng_.Pick(kWords));
    }
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
      text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
  }

  void VarName(std::string& to) {
    if (Long()) to.append(rng_.Pick(kVarPrefixes));
    to.append(rng_.Pick(kNouns));
    if (Long()) to.append(rng_.Pick(kVarSuffixes));
  }

  void ProcName(std::string& to) {
    to.append(rng_.Pick(kVerbs)).append("_").append(rng_.Pick(kNouns));
  }

  void Value(std::string& to) {
    switch (rng_.Below(Long() ? 7 : 4)) {
      case 0:
      case 1:
        to.append(rng_.Pick(kValues));
        break;
      case 2:
        VarName(to);
        break;
      case 3:
        to.append("src.");
        VarName(to);
        break;
      case 4:
        to.append(rng_.Pick(kCalls)).append("(");
        VarName(to);
        to.append(")");
        break;
      case 5:
        VarName(to);
        to.append(rng_.Chance(0.5) ? " * " : " + ").append(rng_.Pick(kValues));
        break;
      default:
        to.append("\"").append(Sentence(2, 6)).append("\"");
        break;
    }
  }

  void Condition(std::string& to) {
    if (rng_.Chance(0.3)) to.append("!");
    switch (rng_.Below(4)) {
      case 0:
        VarName(to);
        break;
      case 1:
        to.append(rng_.Pick(kCalls)).append("(");
        VarName(to);
        to.append(")");
        break;
      case 2:
        to.append("istype(");
        VarName(to);
        to.append(", ").append(rng_.Pick(kBaseTypes)).append(")");
        break;
      default:
        VarName(to);
        to.append(rng_.Chance(0.5) ? " >= " : " == ");
        Value(to);
        break;
    }
    if (Long() && rng_.Chance(0.3)) {
      to.append(rng_.Chance(0.5) ? " && " : " || ");
      VarName(to);
    }
  }

  void Statements(int tabs, int count) {
    for (int i = 0; i < count && !(i > 0 && Full()); ++i) Statement(tabs);
  }

  void Statement(int tabs) {
    const std::size_t roll = rng_.Below(100);
    Indent(tabs);
    if (tabs < 4 && roll < 16) {
      line_.append("if(");
      Condition(line_);
      line_.append(")");
      Emit();
      Statements(tabs + 1, rng_.Between(1, 3));
      if (rng_.Chance(0.2) && !Full()) {
        Indent(tabs);
        line_.append("else");
        Emit();
        Statements(tabs + 1, rng_.Between(1, 2));
      }
    } else if (tabs < 4 && roll < 22) {
      line_.append("for(var/").append(rng_.Pick(kBaseTypes).substr(1)).append("/");
      line_.append(1, static_cast<char>('A' + rng_.Below(26))).append(" in ");
      Value(line_);
      line_.append(")");
      Emit();
      Statements(tabs + 1, rng_.Between(1, 3));
    } else if (roll < 36) {
      line_.append("var/").append(rng_.Pick(kVarTypes));
      VarName(line_);
      line_.append(" = ");
      Value(line_);
      Emit();
    } else if (roll < 50) {
      VarName(line_);
      line_.append(rng_.Chance(0.7) ? " = " : " += ");
      Value(line_);
      Emit();
    } else if (roll < 62) {
      line_.append(rng_.Pick(kCalls)).append("(");
      Value(line_);
      if (Long()) {
        line_.append(", ");
        Value(line_);
      }
      line_.append(")");
      Emit();
    } else if (roll < 68) {
      line_.append("to_chat(user, ").append(rng_.Pick(kSpans)).append("(\"");
      line_.append(Sentence(2, 7)).append("\"))");
      Emit();
    } else if (roll < 74) {
      line_.append("// ").append(Sentence(2, 8));
      Emit();
    } else if (roll < 79) {
      Blank();
    } else if (roll < 84) {
      line_.append("return");
      if (rng_.Chance(0.7)) {
        line_.append(" ");
        Value(line_);
      }
      Emit();
    } else if (tabs < 4 && roll < 87) {
      line_.append("switch(");
      VarName(line_);
      line_.append(")");
      Emit();
      const int cases = rng_.Between(2, 4);
      for (int c = 0; c < cases && !Full(); ++c) {
        Indent(tabs + 1);
        line_.append("if(").append(rng_.Pick(kValues)).append(")");
        Emit();
        Statements(tabs + 2, rng_.Between(1, 2));
      }
    } else if (roll < 92) {
      line_.append(rng_.Chance(0.5) ? ". = ..()" : "..()");
      Emit();
    } else {
      line_.append("src.");
      ProcName(line_);
      line_.append("(");
      if (Long()) VarName(line_);
      line_.append(")");
      Emit();
    }
  }

  void Block() {
    const std::size_t roll = rng_.Below(100);
    if (roll < 8) {
      const int count = rng_.Between(1, 6);
      for (int i = 0; i < count && !(i > 0 && Full()); ++i) {
        line_.assign("#define ").append(rng_.Pick(kDefineWords)).append("_");
        std::string noun(rng_.Pick(kNouns));
        for (char& ch : noun) {
          if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        }
        line_.append(noun).append(" ").append(rng_.Pick(kValues));
        Emit();
      }
      return;
    }
    if (roll < 20) {
      line_.assign("/**");
      Emit();
      const int count = rng_.Between(1, 4);
      for (int i = 0; i < count; ++i) {
        line_.assign(" * ").append(Sentence(3, 10));
        Emit();
      }
      line_.assign(" */");
      Emit();
    } else if (roll < 30) {
      line_.assign("// ").append(Sentence(3, 10));
      Emit();
    }
    if (roll >= 30 && roll < 52) {
      std::string sub = type_;
      if (rng_.Chance(0.6)) sub.append("/").append(rng_.Pick(kNouns));
      line_.assign(sub);
      Emit();
      const int count = rng_.Between(2, 8);
      for (int i = 0; i < count && !(i > 0 && Full()); ++i) {
        Indent(1);
        switch (rng_.Below(6)) {
          case 0:
            line_.append("name = \"").append(Sentence(1, 3)).append("\"");
            break;
          case 1:
            line_.append("desc = \"").append(Sentence(4, 12)).append(".\"");
            break;
          case 2:
            line_.append("icon_state = \"").append(rng_.Pick(kNouns)).append("\"");
            break;
          case 3:
            line_.append("var/").append(rng_.Pick(kVarTypes));
            VarName(line_);
            line_.append(" = ");
            Value(line_);
            break;
          default:
            VarName(line_);
            line_.append(" = ").append(rng_.Pick(kValues));
            break;
        }
        Emit();
      }
      return;
    }
    // A proc: a new one or an override.
    line_.assign(type_);
    if (rng_.Chance(0.4)) line_.append("/").append(rng_.Pick(kNouns));
    line_.append(rng_.Chance(0.6) ? "/proc/" : "/");
    ProcName(line_);
    line_.append("(");
    const int args = rng_.Between(0, Long() ? 3 : 1);
    for (int a = 0; a < args; ++a) {
      if (a) line_.append(", ");
      if (rng_.Chance(0.4)) line_.append(rng_.Pick(kVarTypes));
      VarName(line_);
      if (rng_.Chance(0.3)) line_.append(" = ").append(rng_.Pick(kValues));
    }
    line_.append(")");
    Emit();
    Statements(1, rng_.Between(3, 12));
  }

  Rng& rng_;
  Writer& out_;
  std::uint64_t budget_ = 0;
  std::string type_;
  std::string line_;
};

// The root: BYOND's .dme layout with the includes between BEGIN_INCLUDE and
// END_INCLUDE, map files last.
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
  out.Close(path);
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

  std::FILE* order = nullptr;
  if (!options.order.empty()) {
    order = std::fopen(options.order.c_str(), "wb");
    if (!order)
      throw std::runtime_error("cannot create " + options.order + ": " + std::strerror(errno));
  }
  auto list = [&](const fs::path& path) {
    if (!order) return;
    const std::string text = path.string();
    std::fwrite(text.data(), 1, text.size(), order);
    std::fputc('\n', order);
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
    code.WriteFile(file, budget, includes, rel);
    out.Close(path);
    list(path);
  });

  // Map files, which the walk passes over: not counted with the code.
  Counts map_counts;
  for (std::string_view map : kMaps) {
    const fs::path path = outdir / "maps" / (std::string(map) + ".dmp");
    Writer map_out(map_counts);
    map_out.Open(path);
    map_out.Line(
        "//MAP CONVERTED BY dmm2tgm.py THIS HEADER COMMENT PREVENTS RECONVERSION, DO NOT REMOVE",
        true);
    map_out.Line("\"aa\" = (/turf/open/space,/area/space)", true);
    map_out.Close(path);
  }
  if (order && std::fclose(order) != 0) {
    throw std::runtime_error("cannot write " + options.order + ": " + std::strerror(errno));
  }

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
          options.megabytes > 1e7) {
        return UsageError("--megabytes wants a number above 0");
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
