#include "adapterbiz/command.h"

#include <algorithm>

namespace lvrx {

Command findCommand(std::string_view name) {
  const auto found = std::ranges::find(commandNames, name);
  if (found == commandNames.end()) return Command::unknown;
  return static_cast<Command>(found - commandNames.begin());
}

std::string_view commandName(Command command) {
  const auto number = static_cast<size_t>(command);
  return number < commandNames.size() ? commandNames[number] : std::string_view();
}

}  // namespace lvrx
