#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lvrx {

enum class Command {
  unknown = -1,
#define LVRX_COMMAND(name) name,
#include "adapterbiz/commands.inc"
#undef LVRX_COMMAND
};

// Indexed by command number.
inline constexpr std::array commandNames{
#define LVRX_COMMAND(name) std::string_view(#name),
#include "adapterbiz/commands.inc"
#undef LVRX_COMMAND
};

// Command::unknown unless `name` equals a command's name byte for byte.
Command findCommand(std::string_view name);

// Empty for a number that is no command's.
std::string_view commandName(Command command);

// One request from JavaScript, taken out of its envelope.
struct ActionCommand {
  Command command = Command::unknown;
  std::string param;  // Empty when the envelope's "param" is neither a text nor an object.
};

}  // namespace lvrx
