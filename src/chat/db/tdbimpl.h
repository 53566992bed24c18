#pragma once

#include <functional>
#include <string>

#include "chat/db/tdbaccount.h"
#include "chat/db/tdbcard.h"
#include "chat/db/tdbcontact.h"
#include "chat/db/tdbdomain.h"
#include "chat/db/tdbdomainevent.h"
#include "chat/db/tdbgroup.h"
#include "chat/db/tdbgroupmember.h"
#include "chat/db/tdblogaction.h"
#include "chat/db/tdbmessage.h"
#include "chat/db/tdbphonecontact.h"
#include "chat/db/tdbtopic.h"

namespace lvrx {

// The engine's one door to its databases; each base class holds the operations of one family of
// tables. Any thread may call them, and none throws. Without a database (before `init`, for a bad
// address, when the file does not open) an operation fails and leaves its outputs alone. Reads
// append to the caller's list.
class LVRXDBImpl final : public MessageTables,
                         public CardTable,
                         public GroupTable,
                         public GroupMemberTable,
                         public LogActionTable,
                         public ContactTables,
                         public TopicTable,
                         public DomainEventTable,
                         public AccountTables,
                         public DomainTables,
                         public PhoneContactTable {
 public:
  static LVRXDBImpl& getInstance();
  // Closes the process-wide facade's files; it then fails every operation until the next `init`.
  static void destroyInstance();

  // Closes any open files and opens the account directory in `dataDir`; an empty `dataDir` opens
  // nothing. `deviceType` gives the login information's device type, which the upgrade of old chat
  // files asks for. No other operation may run meanwhile. False when the directory did not open.
  bool init(const std::string& dataDir, std::function<std::string()> deviceType = {});

 private:
  // Makes the next initial sync fetch everything that was lost with the account's chat database.
  void onChatDbCorrupt(const std::string& myQuarid);
};

}  // namespace lvrx
