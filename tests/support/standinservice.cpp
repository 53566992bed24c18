/*
 * Runs the service as a child process and talks to it over one socket pair, with a line of JSON
 * for each message. The constructor waits for the first line, which brings the endpoints; after
 * that, each call sends one line and takes the next one as its reply. The destructor ends the
 * child's input and waits for it to exit.
 */
#include "support/standinservice.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "support/sourcepath.h"

namespace lvrx::test {
namespace {

void require(bool condition, const std::string& problem) {
  if (!condition) throw std::runtime_error("stand-in service: " + problem);
}

Json::Value parse(const std::string& text) {
  Json::Value value;
  std::istringstream(text) >> value;
  return value;
}

// Runs the service with `channel` as its standard input and output; 0 when it could not start.
pid_t spawnService(int channel) {
  std::string node = "node";
  std::string script = sourcePath("tests/service/main.js");
  char* arguments[] = {node.data(), script.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by `dup2` lose the close-on-exec flag, so the child keeps these two while the
  // original descriptors close at exec.
  posix_spawn_file_actions_adddup2(&actions, channel, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, channel, STDOUT_FILENO);
  pid_t child = 0;
  const int error = posix_spawnp(&child, node.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : 0;
}

}  // namespace

StandInService::StandInService() {
  int ends[2];
  require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "no socket pair");
  channel_.reset(fdopen(ends[0], "r"));
  child_ = spawnService(ends[1]);
  // With this copy left open, the end of the child would never show as end of file, and
  // `readMessage` would hang instead of throwing.
  close(ends[1]);
  require(child_ != 0, "cannot run node");
  endpoints_ = readMessage()["endpoints"];
}

StandInService::~StandInService() {
  shutdown(fileno(channel_.get()), SHUT_WR);
  waitpid(child_, nullptr, 0);
}

std::string StandInService::endpoint(const std::string& name) const {
  require(endpoints_.isMember(name), "no endpoint " + name);
  return endpoints_[name].asString();
}

Json::Value StandInService::call(const std::string& name, const Json::Value& args) {
  Json::Value request;
  request["call"] = name;
  request["args"] = args;
  Json::StreamWriterBuilder oneLine;
  oneLine["indentation"] = "";
  const std::string line = Json::writeString(oneLine, request) + "\n";

  // Held over both sending and reading, so that the reply read is the one to this request.
  const std::lock_guard lock(mutex_);
  // Without MSG_NOSIGNAL, writing to a child that has ended would kill the test process with
  // SIGPIPE instead of giving an error.
  const auto sent = send(fileno(channel_.get()), line.data(), line.size(), MSG_NOSIGNAL);
  require(sent == std::ssize(line), "cannot send " + name);
  const Json::Value reply = readMessage();
  // The second argument is evaluated on success too; a missing member of a const value reads as
  // null, whose string is "".
  require(!reply.isMember("error"), reply["error"].asString());
  return reply["result"];
}

Json::Value StandInService::call(const std::string& name, const char* args) {
  return call(name, parse(args));
}

Json::Value StandInService::readMessage() {
  std::string line;
  // The body runs before `c` is appended, so EOF throws and never becomes a character.
  for (int c; (c = std::getc(channel_.get())) != '\n'; line += static_cast<char>(c)) {
    require(c != EOF, "it has ended");
  }
  return parse(line);
}

}  // namespace lvrx::test
