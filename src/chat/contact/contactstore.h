// What the contact manager's operations share of the databases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/db/tdbimpl.h"
#include "common/terror.h"

namespace lvrx {

inline LVRXDBImpl& db() { return LVRXDBImpl::getInstance(); }

// A success, or -1 "local db error".
TError dbResult(bool succeeded);

// A contact of any type that is not deleted, or null.
ContactPtr findContact(const std::string& myQuarid, const std::string& quarid);

// True when the row is gone, whether or not there was one.
bool removeContact(const std::string& myQuarid, const std::string& quarid);

// The stored contacts among `quarids`, with the deleted bit set. Saving them hides them.
ContactList markedDeleted(const std::string& myQuarid, const std::vector<std::string>& quarids);

// Gives `changed` the stored fields that only the directory and mail-group syncs can know.
void keepDirectoryFields(const TContact& stored, TContact& changed);

// Stores a new own card and gives it its id.
bool addCard(const CardPtr& card);

// Call it once the rows of that version are stored: the server never sends them again.
TError saveVersion(const std::string& myQuarid, int64_t version, SyncMark list);

// Whether an item from the server that names the account `named` belongs to `myQuarid`. Others
// are skipped, or the server would choose which database is written or created.
bool namesAccount(const std::string& named, const std::string& myQuarid);

}  // namespace lvrx
