/*
 * Tests how a JSON envelope becomes an ActionCommand and how that command is handed to a handler
 * and answered. The CommandFrame tests build a parser from a small table of lambdas or stock
 * answers, so parameter checks, error texts and events can be seen apart from the real handlers.
 * run() goes the whole way from envelope to answer, while direct calls of Execute skip the
 * parsing. The last test turns to the real handlers and checks that their commands do not overlap.
 */
#include <gmock/gmock.h>

#include "adapterbiz/cactioncommandparse.h"
#include "adapterbiz/handlers.h"
#include "adapterbiz/json/resultjson.h"
#include "recordedevents.h"

namespace lvrx {
namespace {

class TableHandler : public IActionCommandBiz {
 public:
  explicit TableHandler(const CommandTable& table) { addCommands(table); }
};

CActionCommandParse parserOf(const CommandTable& table) {
  CommandHandlers handlers;
  handlers.push_back(std::make_unique<TableHandler>(table));
  return CActionCommandParse(std::move(handlers));
}

// value() throws when the text is no envelope, so this suits only cases that get past Parse.
std::string run(const CActionCommandParse& parser, const std::string& envelope) {
  return parser.Execute(parser.Parse(envelope).value());
}

// Goes through errorToJson, so the cases state a code and a description without repeating the JSON
// layout.
std::string error(int code, const char* desc) { return errorToJson({code, desc}); }

// An object parameter is written out again with four-space indentation and its members in their
// given order, "b" before "a". A string is passed on as it stands, and an array becomes empty
// text. Names are case-sensitive, so "InitDB" gives -1, as does an ID that is not a string.
TEST(CommandParse, OpensEnvelopes) {
  const CActionCommandParse parser({});
  const struct {
    const char* envelope;
    int number;
    const char* param;
  } kCases[] = {
      {R"({"funcID":"initDB","param":{"b":1,"a":2}})", 0, "{\n    \"b\": 1,\n    \"a\": 2\n}"},
      {R"({"funcID":"getDBSetting","param":"{\"a\":1}"})", 226, R"({"a":1})"},
      {R"({"funcID":"event","param":[1]})", 197, ""},
      {R"({"funcID":"InitDB"})", -1, ""},
      {R"({"funcID":1})", -1, ""},
  };
  for (const auto& [envelope, number, param] : kCases) {
    const ActionCommand command = parser.Parse(envelope).value();
    EXPECT_EQ(command.command, Command{number}) << envelope;
    EXPECT_EQ(command.param, param) << envelope;
  }
  // An unknown command still parses, as -1; text that is not an object gives no command at all.
  EXPECT_FALSE(parser.Parse("[]"));
}

// The two columns are the answers to "" and to "[1]". Object tells them apart with codes -1 and 9,
// ParseOnly gives 9 for both, NotEmpty lets "[1]" through, and None accepts both. The text "{}"
// passes under each check.
TEST(CommandFrame, ChecksTheParameterTextAsEachRowAsks) {
  const std::string ok = error(0, "");
  const std::string empty = error(-1, "InVaild Json");
  const std::string unparsable = error(9, "parse json failed");
  const struct {
    ParamCheck check;
    std::string ifEmpty;
    std::string ifNoObject;
  } kCases[] = {
      {ParamCheck::Object, empty, unparsable},
      {ParamCheck::ParseOnly, unparsable, unparsable},
      {ParamCheck::NotEmpty, empty, ok},
      {ParamCheck::None, ok, ok},
  };
  for (const auto& [check, ifEmpty, ifNoObject] : kCases) {
    // The command itself does not matter here; login merely carries the check.
    const CActionCommandParse parser = parserOf({{Command::login, answerSuccess, check}});
    EXPECT_EQ(parser.Execute({Command::login, ""}), ifEmpty);
    EXPECT_EQ(parser.Execute({Command::login, "[1]"}), ifNoObject);
    EXPECT_EQ(parser.Execute({Command::login, "{}"}), ok);
  }
}

// A required value of the wrong type is refused: quarid 5 gives the stock text, and n as "7" gives
// the handler's own error 3. Thrown standard exceptions answer with their message, anything else
// with a fixed text. A known name without a handler, sm3, is told apart from an envelope without a
// funcID.
TEST(CommandFrame, AnswersRefusalsExceptionsAndCommandsThatNobodyTakes) {
  const CActionCommandParse parser = parserOf({
      {Command::login, [](const Request& request) { return request.requireString("quarid"); }},
      {Command::logout,
       [](const Request& request) {
         return TError(request.requireInt("n", {3, "no n"}), "");
       }},
      {Command::getDraft, [](const Request&) -> Answer { throw std::runtime_error("broken"); }},
      {Command::setDraft, [](const Request&) -> Answer { throw 1; }},
  });
  const std::pair<const char*, std::string> kCases[] = {
      {R"({"funcID":"getDraft","param":{}})", error(-1, "broken")},
      {R"({"funcID":"setDraft","param":{}})", error(-1, "Unknown exception.")},
      {R"({"funcID":"login","param":{"quarid":5}})", error(-1, "quarid is empty")},
      {R"({"funcID":"login","param":{"quarid":"ann"}})", "ann"},
      {R"({"funcID":"logout","param":{"n":"7"}})", error(3, "no n")},
      {R"({"funcID":"logout","param":{"n":7}})", error(7, "")},
      {R"({"funcID":"sm3","param":{}})", error(-1, "Cannot Find ProcessAction")},
      {R"({"param":{}})", error(-1, "Cannot Find Function")},
  };
  for (const auto& [envelope, answer] : kCases)
    EXPECT_EQ(run(parser, envelope), answer) << envelope;
}

TEST(CommandFrame, ACommandCanAnswerByAnEvent) {
  CActionCommandParse parser =
      parserOf({{Command::uploadFile, [](const Request& request) {
                   request.events().post(EventShape::Param, "onDone",
                                         jsonObject({{"msgId", request.msgId()}}));
                   // The direct answer is a plain success; the result travels in the event, which
                   // carries the msgId of the request so that the two can be matched.
                   return TError();
                 }}});
  test::RecordedEvents events;
  parser.SetCallback(&events);
  parser.Execute({Command::uploadFile, R"({"msgId":"m"})"});
  EXPECT_THAT(events.take(), testing::ElementsAre(
                                 parseJsonOrNull(R"({"funcID":"onDone","param":{"msgId":"m"}})")));
}

TEST(CommandHandlers, NoCommandIsTakenTwice) {
  const CommandHandlers handlers = makeCommandHandlers();
  for (const std::string_view name : commandNames) {
    const auto takes = [&](const auto& handler) { return handler->IsHandled(findCommand(name)); };
    // Zero is allowed, so a name without a handler passes; a name claimed by two handlers fails.
    EXPECT_LE(std::ranges::count_if(handlers, takes), 1) << name;
  }
}

}  // namespace
}  // namespace lvrx
