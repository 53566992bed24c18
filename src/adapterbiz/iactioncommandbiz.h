#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adapterbiz/command.h"
#include "adapterbiz/request.h"

namespace lvrx {

inline constexpr int kErrParseJson = 9;
inline constexpr char kParseJsonFailed[] = "parse json failed";

// What a command demands of its parameter text before its function runs.
enum class ParamCheck {
  Object,     // An empty text is -1 "InVaild Json"; any other that is no object is code 9.
  ParseOnly,  // Whatever is no object is code 9, an empty text too.
  NotEmpty,   // An empty text is -1 "InVaild Json"; any other will do.
  None,
};

struct CommandRow {
  Command command;
  std::function<Answer(const Request&)> run;
  ParamCheck check = ParamCheck::Object;
};

using CommandTable = std::vector<CommandRow>;

// The functions of commands that do nothing: one answers an empty text, the other code 0.
Answer answerNothing(const Request&);
Answer answerSuccess(const Request&);

// The frame of every command handler. A handler is tables of short functions; parsing, refusals
// and the writing of answers are done here:
//
//   Answer getDraft(const Request& request) {
//     return errorToJsonValue({}, {{"draft", chatManager().getDraft(request.sessionId())}});
//   }
//
//   CChatCommandBiz::CChatCommandBiz() { addCommands({{Command::getDraft, getDraft}}); }
//
// Used on the JavaScript thread only.
class IActionCommandBiz {
 public:
  IActionCommandBiz(const IActionCommandBiz&) = delete;
  IActionCommandBiz& operator=(const IActionCommandBiz&) = delete;
  virtual ~IActionCommandBiz() = default;

  bool IsHandled(Command command) const { return commands_.contains(command); }

  // Runs a command for which IsHandled() holds. An exception is answered with -1 and its message.
  std::string ProcessActoinCommandBiz(const ActionCommand& command) const;

  // The sink must outlive the handler and all work that its commands start.
  virtual void SetCallback(IEventSink* sink) { sink_ = sink; }
  IEventSink* GetCallback() const { return sink_; }

 protected:
  IActionCommandBiz() = default;

  void addCommands(const CommandTable& table);

 private:
  std::map<Command, CommandRow> commands_;
  IEventSink* sink_ = nullptr;
};

// The text that `produce` returns, or the error answer for whatever it throws.
std::string answerOrError(const std::function<std::string()>& produce);

}  // namespace lvrx
