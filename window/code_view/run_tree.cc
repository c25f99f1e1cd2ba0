#include "window/code_view/run_tree.h"

#include <string>

#include "window/code_view/text_encoding.h"

namespace velkaro {

const dm::ObjectTree* RunTree::Tree() const { return text_.Origins() ? &reader_.Tree() : nullptr; }

QString RunTree::DefinitionPath(std::size_t line) const {
  const dm::ObjectTree* tree = Tree();
  if (!tree || line >= text_.LineCount()) return {};
  const auto owner = tree->DefinitionAt(line);
  if (!owner) return {};
  return QString::fromStdString(tree->PathOf(tree->Definitions()[*owner]));
}

QString RunTree::Row(dm::DefinitionId id) const {
  const dm::ObjectTree& tree = reader_.Tree();
  const dm::Definition& definition = tree.Definitions()[id];
  const std::optional<LineOrigin> origin = text_.Origins()->Origin(definition.run_line());
  QString place =
      origin ? DecodeShown(origin->full_path) + QLatin1Char(':') + QString::number(origin->line)
             : QString::number(definition.run_line() + 1);
  return place + QLatin1Char(':') + QString::fromStdString(tree.PathOf(definition));
}

TreeRunTargets::TreeRunTargets(RunTree& tree, CodeText& text, LineOrigins& origins)
    : tree_(tree), reading_(tree.NewRun()), code_(text, reading_), origins_(origins, reading_) {}

void TreeRunTargets::ReadCode::Clear() {
  text_.Clear();
  reading_.Clear();
}

void TreeRunTargets::ReadCode::Append(std::string_view line) {
  text_.Append(line);
  reading_.Read(line);
}

void TreeRunTargets::ReadOrigins::FileLookedUp(std::size_t entry, std::size_t depth,
                                               std::optional<std::string_view> full_path) {
  recorded_.FileLookedUp(entry, depth, full_path);
}

void TreeRunTargets::ReadOrigins::FileBegins(std::size_t entry, std::size_t depth,
                                             std::string_view full_path, std::string_view content) {
  recorded_.FileBegins(entry, depth, full_path, content);
  reading_.FileBegins(full_path, content);
}

void TreeRunTargets::ReadOrigins::LinesFrom(std::size_t line) {
  recorded_.LinesFrom(line);
  reading_.LinesFrom(line);
}

void TreeRunTargets::ReadOrigins::FileEnds() {
  recorded_.FileEnds();
  reading_.FileEnds();
}

}  // namespace velkaro
