/*
 * Supplies session ids and builders for chat database tests. Built messages and sessions exist
 * only in memory until a test saves them, so their fields can be changed first. `chat()` reaches
 * the database of `kMe`, which owns all three session ids.
 */
#pragma once

#include <gmock/gmock.h>

#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "common/ids.h"
#include "support/testdb.h"

namespace lvrx::test {

class MessageDbTest : public DbTest {
 protected:
  static inline const std::string kSession = kMe + ":ab@example.com";
  static inline const std::string kSameShardSession = kMe + ":ba@example.com";
  static inline const std::string kOtherShardSession = kMe + ":ac@example.com";
  // Holds the rows of `kSession` and of `kSameShardSession`, so a test that reads it directly must
  // filter by sessionId to tell them apart.
  static inline const std::string kTable = TChatDb::messageTable(kSession);

  // A text message whose seqId and timestamp are `position`.
  static MessagePtr message(const std::string& msgId, int64_t position = 1,
                            const std::string& sessionId = kSession) {
    auto made = std::make_shared<TMessage>();
    made->msgId = msgId;
    made->sessionId = sessionId;
    made->seqId = position;
    made->timestamp = position;
    made->bodyType = BodyType::Text;
    made->content = "text of " + msgId;
    return made;
  }

  static SessionPtr session(const std::string& sessionId, ChatType type = ChatType::Single) {
    auto made = std::make_shared<TSession>();
    made->sessionId = sessionId;
    made->myQuarid = sessionOwner(sessionId);
    made->talkerQuarid = sessionPeer(sessionId);
    made->chatType = type;
    return made;
  }

  TChatDb& chat() { return *db.getChatDb(kMe); }
};

}  // namespace lvrx::test
