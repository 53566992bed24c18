#pragma once

#include <string_view>
#include <vector>

#include "chat/db/tdbaccess.h"

namespace lvrx {

struct TLogAction;

// An account's action log.
class LogActionTable : public virtual DbAccess {
 public:
  // Stores the action's `body` as it stands, replacing any action of the same key.
  bool saveAction(std::string_view myQuarid, const TLogAction& action);
  // Both are false when there is no such action.
  bool deleteAction(std::string_view myQuarid, const TLogAction& action);
  bool loadActions(std::string_view myQuarid, std::vector<TLogAction>& out);
};

}  // namespace lvrx
