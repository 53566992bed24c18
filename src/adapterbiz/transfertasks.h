#pragma once

#include <string>

// The transfers that commands have started and that have not ended, by the identifier that
// JavaScript knows them under. Thread-safe.
namespace lvrx {

// `address` is the account that started the transfer; `extra` is the session id of a download.
// Replaces an entry with the same identifier.
void addTransferTask(const std::string& address, const std::string& identifier,
                     const std::string& extra);

// False when there was no such entry.
bool removeTransferTask(const std::string& identifier);

// "" when there is no such entry.
std::string getTransferTaskExtra(const std::string& identifier);

// Cancels and removes the transfers of exactly this address. False when it had none.
bool cancelTransferTasksOf(const std::string& address);

}  // namespace lvrx
