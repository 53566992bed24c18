#include "adapterbiz/iactioncommandbiz.h"

#include "adapterbiz/json/resultjson.h"

namespace lvrx {
namespace {

Params checkedParams(const std::string& text, ParamCheck check) {
  if (text.empty() && (check == ParamCheck::Object || check == ParamCheck::NotEmpty)) {
    throw Request::Refusal{{kErrFailed, "InVaild Json"}};
  }
  if (std::optional<Params> params = Params::parse(text)) return std::move(*params);
  if (check == ParamCheck::Object || check == ParamCheck::ParseOnly) {
    throw Request::Refusal{{kErrParseJson, kParseJsonFailed}};
  }
  return {};
}

}  // namespace

Answer answerNothing(const Request&) { return std::string(); }

Answer answerSuccess(const Request&) { return TError(); }

std::string IActionCommandBiz::ProcessActoinCommandBiz(const ActionCommand& command) const {
  return answerOrError([&] {
    const CommandRow& row = commands_.at(command.command);
    return row.run(Request(checkedParams(command.param, row.check), command.param, sink_)).text();
  });
}

void IActionCommandBiz::addCommands(const CommandTable& table) {
  for (const CommandRow& row : table) commands_.emplace(row.command, row);
}

std::string answerOrError(const std::function<std::string()>& produce) {
  try {
    return produce();
  } catch (const Request::Refusal& refusal) {
    return errorToJson(refusal.error);
  } catch (const std::exception& exception) {
    return errorToJson({kErrFailed, exception.what()});
  } catch (...) {
    return errorToJson({kErrFailed, "Unknown exception."});
  }
}

}  // namespace lvrx
