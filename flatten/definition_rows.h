// What --definitions, --chain and --duplicates print in place of the code:
// definitions of the object tree as rows "path:line:DMPATH", the path as
// --origins gives it.
#pragma once

#include <span>
#include <string_view>

#include "dm/object_tree/object_tree.h"
#include "flatten/output_stream.h"

namespace velkaro {

// Every definition in read order.
void WriteDefinitions(const dm::ObjectTree& tree, OutputStream& out);
// The definitions a call of the proc runs through, the one that runs first.
// Returns false, writing nothing, when nothing defines it.
bool WriteChain(const dm::ObjectTree& tree, std::string_view proc, OutputStream& out);
// Every proc defined more than once on one type, a blank line between groups.
void WriteDuplicates(const dm::ObjectTree& tree, OutputStream& out);

}  // namespace velkaro
