/*
 * Turns a JSON envelope into an ActionCommand and passes it to the first handler that accepts the
 * command. Without handlers, a known command or a match, the caller gets an error as JSON.
 */
#include "adapterbiz/cactioncommandparse.h"

#include "adapterbiz/json/resultjson.h"

namespace lvrx {

std::optional<ActionCommand> CActionCommandParse::Parse(const std::string& envelope) const {
  const std::optional<Params> root = Params::parse(envelope);
  if (!root) return std::nullopt;
  // An object is written out as JSON text again; otherwise "param" is read as a string.
  const std::optional<Params> object = root->findObject("param");
  return ActionCommand{.command = findCommand(root->getStringParam("funcID")),
                       .param = object ? object->toPrettyText() : root->getStringParam("param")};
}

std::string CActionCommandParse::Execute(const ActionCommand& command) const {
  if (handlers_.empty()) return errorToJson({kErrFailed, "No ProcessAction"});
  if (command.command == Command::unknown) return errorToJson({kErrFailed, "Cannot Find Function"});
  // The order of handlers_ matters if two accept the same command.
  for (const auto& handler : handlers_) {
    if (handler->IsHandled(command.command)) return handler->ProcessActoinCommandBiz(command);
  }
  return errorToJson({kErrFailed, "Cannot Find ProcessAction"});
}

void CActionCommandParse::SetCallback(IEventSink* sink) {
  for (const auto& handler : handlers_) handler->SetCallback(sink);
}

}  // namespace lvrx
