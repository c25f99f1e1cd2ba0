// The compiler's reading as what the object tree asks of a macro used at the
// object level: the use expanded with the macros defined so far, at the
// place of the line being read, cut into its statements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dm/conditionals/compiler_reading.h"
#include "dm/object_tree/macro_use_expansion.h"

namespace velkaro::dm {

// Borrows the reading, which must outlive it.
class ObjectLevelExpansion : public MacroUseExpansion {
 public:
  explicit ObjectLevelExpansion(const CompilerReading& reading) : reading_(reading) {}
  std::optional<std::vector<std::string>> Expand(std::string_view statement) override;

 private:
  const CompilerReading& reading_;
};

}  // namespace velkaro::dm
