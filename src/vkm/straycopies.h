// What an interrupted write leaves in the folder of the stores: temporary files of a store, of a
// reset's copies or of a backup, and the copies and backups themselves, which hold private keys;
// temporary files of the folder's list and of a reset's journal.
#pragma once

#include <string>

namespace vkm {

// Deletes them. Run at the start of the library, after settleStoreReplacement(), which still
// needs the copies that a journal names.
void removeStrayCopies(const std::string& folder);

}  // namespace vkm
