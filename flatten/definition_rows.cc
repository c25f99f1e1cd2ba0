#include "flatten/definition_rows.h"

#include <string>

namespace velkaro {

namespace {

void WriteRow(const dm::ObjectTree& tree, const dm::Definition& definition, OutputStream& out) {
  const dm::LinePlace place = tree.PlaceOf(definition.run_line());
  std::string prefix(tree.FileName(place.file));
  prefix.append(":").append(std::to_string(place.line)).append(":");
  out.WriteLine(prefix, tree.PathOf(definition));
}

void WriteRows(const dm::ObjectTree& tree, std::span<const dm::DefinitionId> ids,
               OutputStream& out) {
  for (const dm::DefinitionId id : ids) WriteRow(tree, tree.Definitions()[id], out);
}

}  // namespace

void WriteDefinitions(const dm::ObjectTree& tree, OutputStream& out) {
  for (const dm::Definition& definition : tree.Definitions()) WriteRow(tree, definition, out);
}

bool WriteChain(const dm::ObjectTree& tree, std::string_view proc, OutputStream& out) {
  const auto path = dm::ReadProcPath(proc);
  if (!path) return false;
  const std::vector<dm::DefinitionId> chain = tree.Chain(*path);
  WriteRows(tree, chain, out);
  return !chain.empty();
}

void WriteDuplicates(const dm::ObjectTree& tree, OutputStream& out) {
  bool first = true;
  for (const auto& group : tree.Duplicates()) {
    if (!first) out.WriteLine("");
    first = false;
    WriteRows(tree, group, out);
  }
}

}  // namespace velkaro
