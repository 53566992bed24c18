#pragma once

#include <string>

namespace lvrx {

// A mailbox on an IMAP server. The password is neither logged nor stored.
struct MailAccount {
  std::string server;
  int port = 0;
  std::string user;
  std::string password;
};

}  // namespace lvrx
