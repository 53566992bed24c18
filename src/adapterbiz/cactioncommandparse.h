#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

// Opens command envelopes, {"funcID": name, "param": object or text}, and runs their commands.
class IActionCommandParse {
 public:
  virtual ~IActionCommandParse() = default;

  // Nothing unless `envelope` is a JSON object. Any object will do, even one that names no command.
  virtual std::optional<ActionCommand> Parse(const std::string& envelope) const = 0;

  // The command's answer.
  virtual std::string Execute(const ActionCommand& command) const = 0;

  // Hands the sink to every handler.
  virtual void SetCallback(IEventSink* sink) = 0;
};

using CommandHandlers = std::vector<std::unique_ptr<IActionCommandBiz>>;

class CActionCommandParse : public IActionCommandParse {
 public:
  explicit CActionCommandParse(CommandHandlers handlers) : handlers_(std::move(handlers)) {}

  std::optional<ActionCommand> Parse(const std::string& envelope) const override;
  std::string Execute(const ActionCommand& command) const override;
  void SetCallback(IEventSink* sink) override;

 private:
  CommandHandlers handlers_;
};

}  // namespace lvrx
