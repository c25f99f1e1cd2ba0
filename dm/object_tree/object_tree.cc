#include "dm/object_tree/object_tree.h"

#include <algorithm>

namespace velkaro::dm {

namespace {

std::uint64_t ChildKey(TypeId parent, NameId name) {
  return (static_cast<std::uint64_t>(parent) << 32) | name;
}

template <typename T>
std::size_t VectorBytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

template <typename Map>
std::size_t MapBytes(const Map& map) {
  // Each node holds its value and a next pointer, (in libstdc++) the cached
  // hash too; the bucket array one pointer per bucket.
  return map.bucket_count() * sizeof(void*) +
         map.size() * (sizeof(typename Map::value_type) + 2 * sizeof(void*));
}

std::size_t StringsBytes(const std::deque<std::string>& strings) {
  std::size_t bytes = strings.size() * sizeof(std::string);
  for (const std::string& s : strings) {
    if (s.capacity() > 15) bytes += s.capacity() + 1;
  }
  return bytes;
}

}  // namespace

ObjectTree::ObjectTree() {
  types_.push_back({kNone, Name(""), kNone});
  // Made up front, so that every built-in parent is a type to be asked for.
  datum_ = ChildType(kRoot, Name("datum"));
  atom_ = ChildType(kRoot, Name("atom"));
  movable_ = ChildType(atom_, Name("movable"));
}

NameId ObjectTree::Name(std::string_view text) {
  if (const auto found = FindName(text)) return *found;
  const auto id = static_cast<NameId>(names_.size());
  name_index_.emplace(names_.emplace_back(text), id);
  named_.emplace_back();
  return id;
}

std::optional<NameId> ObjectTree::FindName(std::string_view text) const {
  const auto found = name_index_.find(text);
  if (found == name_index_.end()) return std::nullopt;
  return found->second;
}

TypeId ObjectTree::ChildType(TypeId parent, NameId name) {
  const auto [at, added] = children_.try_emplace(ChildKey(parent, name), types_.size());
  if (added) types_.push_back({parent, name, kNone});
  return at->second;
}

std::optional<TypeId> ObjectTree::FindChild(TypeId parent, NameId name) const {
  const auto found = children_.find(ChildKey(parent, name));
  if (found == children_.end()) return std::nullopt;
  return found->second;
}

FileId ObjectTree::File(std::string_view name) {
  const auto found = file_index_.find(name);
  if (found != file_index_.end()) return found->second;
  const auto id = static_cast<FileId>(files_.size());
  file_index_.emplace(files_.emplace_back(name), id);
  return id;
}

void ObjectTree::SetParentType(TypeId type, TypeId parent) { types_[type].parent_type = parent; }

DefinitionId ObjectTree::Add(const Definition& definition) {
  const auto id = static_cast<DefinitionId>(definitions_.size());
  definitions_.push_back(definition);
  named_[definition.name].push_back(id);
  return id;
}

void ObjectTree::DropLast(std::optional<DefinitionId> owner) {
  const auto dropped = static_cast<std::uint32_t>(definitions_.size() - 1);
  named_[definitions_.back().name].pop_back();
  definitions_.pop_back();
  for (auto run = runs_.rbegin(); run != runs_.rend() && run->owner == dropped; ++run)
    run->owner = owner.value_or(kNone);
  while (runs_.size() > 1 && runs_.back().owner == runs_[runs_.size() - 2].owner) runs_.pop_back();
}

void ObjectTree::OwnLinesFrom(std::size_t run_line, std::optional<DefinitionId> owner) {
  const std::uint32_t id = owner.value_or(kNone);
  if (!runs_.empty() && runs_.back().owner == id) return;
  if (!runs_.empty() && runs_.back().first_line == run_line) {
    runs_.pop_back();
    if (!runs_.empty() && runs_.back().owner == id) return;
  }
  runs_.push_back({static_cast<std::uint32_t>(run_line), id});
}

std::optional<DefinitionId> ObjectTree::DefinitionAt(std::size_t run_line) const {
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), run_line,
                       [](std::size_t line, const LineRun& run) { return line < run.first_line; });
  if (after == runs_.begin() || std::prev(after)->owner == kNone) return std::nullopt;
  return std::prev(after)->owner;
}

std::span<const DefinitionId> ObjectTree::DefinitionsNamed(std::string_view name) const {
  const auto id = FindName(name);
  if (!id) return {};
  return named_[*id];
}

std::optional<TypeId> ObjectTree::FindType(std::span<const std::string_view> names) const {
  TypeId type = kRoot;
  for (const std::string_view name : names) {
    const auto id = FindName(name);
    const auto child = id ? FindChild(type, *id) : std::nullopt;
    if (!child) return std::nullopt;
    type = *child;
  }
  return type;
}

std::optional<TypeId> ObjectTree::BuiltInParent(TypeId type) const {
  const std::string_view name = names_[types_[type].name];
  if (name == "obj" || name == "mob") return movable_;
  if (name == "turf" || name == "area") return atom_;
  if (name == "datum" || name == "client" || name == "world" || name == "list") return std::nullopt;
  return datum_;
}

std::optional<TypeId> ObjectTree::ParentOf(TypeId type) const {
  const Type& t = types_[type];
  if (t.parent_type != kNone) return t.parent_type;
  if (type == kRoot) return std::nullopt;
  if (t.path_parent == kRoot) return BuiltInParent(type);
  return t.path_parent;
}

std::vector<DefinitionId> ObjectTree::Chain(const ProcPath& proc) const {
  const auto start = FindType(proc.type);
  const std::span<const DefinitionId> named = DefinitionsNamed(proc.name);
  if (!start || named.empty()) return {};
  // The types a call goes up through, nearest first; parent_type may loop.
  std::unordered_map<TypeId, std::size_t> rank;
  for (std::optional<TypeId> type = start; type && rank.try_emplace(*type, rank.size()).second;
       type = ParentOf(*type)) {
  }
  std::vector<std::vector<DefinitionId>> by_rank(rank.size());
  for (auto id = named.rbegin(); id != named.rend(); ++id) {
    const Definition& definition = definitions_[*id];
    if (!definition.IsProc()) continue;
    const auto found = rank.find(definition.type);
    if (found != rank.end()) by_rank[found->second].push_back(*id);
  }
  std::vector<DefinitionId> chain;
  for (const auto& ids : by_rank) chain.insert(chain.end(), ids.begin(), ids.end());
  return chain;
}

std::vector<std::vector<DefinitionId>> ObjectTree::Duplicates() const {
  std::unordered_map<std::uint64_t, std::size_t> group_of;
  std::vector<std::vector<DefinitionId>> groups;
  for (DefinitionId id = 0; id < definitions_.size(); ++id) {
    const Definition& definition = definitions_[id];
    if (!definition.IsProc()) continue;
    const auto [at, added] =
        group_of.try_emplace(ChildKey(definition.type, definition.name), groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(id);
  }
  std::erase_if(groups, [](const auto& group) { return group.size() < 2; });
  return groups;
}

std::string ObjectTree::TypePath(TypeId type) const {
  if (type == kRoot) return "/";
  std::vector<NameId> names;
  for (TypeId t = type; t != kRoot; t = types_[t].path_parent) names.push_back(types_[t].name);
  std::string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name)
    path.append("/").append(names_[*name]);
  return path;
}

std::string ObjectTree::PathOf(const Definition& definition) const {
  if (definition.kind == DefinitionKind::kType) return TypePath(definition.type);
  std::string path = definition.type == kRoot ? "" : TypePath(definition.type);
  const std::string_view name = names_[definition.name];
  switch (definition.kind) {
    case DefinitionKind::kProcDeclared:
      return path.append("/proc/").append(name).append("()");
    case DefinitionKind::kVerbDeclared:
      return path.append("/verb/").append(name).append("()");
    case DefinitionKind::kProcOverride:
      return path.append("/").append(name).append("()");
    default:
      return path.append("/var/").append(name);
  }
}

std::size_t ObjectTree::MemoryBytes() const {
  std::size_t named_bytes = VectorBytes(named_);
  for (const auto& ids : named_) named_bytes += VectorBytes(ids);
  return StringsBytes(names_) + MapBytes(name_index_) + named_bytes + VectorBytes(types_) +
         MapBytes(children_) + StringsBytes(files_) + MapBytes(file_index_) +
         VectorBytes(definitions_) + VectorBytes(runs_);
}

}  // namespace velkaro::dm
