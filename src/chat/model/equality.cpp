// Which fields count when records are compared.

#include <tuple>

#include "chat/model/quarid.h"
#include "chat/model/tcard.h"
#include "chat/model/tcontact.h"
#include "chat/model/tdomain.h"
#include "chat/model/tmessage.h"

namespace lvrx {
namespace {

auto compared(const TMessage& m) {
  return std::tie(m.msgId, m.seqId, m.sessionId, m.from, m.to, m.chatType, m.timestamp, m.msgType,
                  m.bodyType, m.content, m.readed, m.status, m.aliveStatus, m.ackStatus,
                  m.deliveredToReceiver, m.eventType, m.priority, m.fileFormat, m.nickName, m.ext);
}

auto compared(const Quarid& q) {
  return std::tie(q.quarid, q.pubKey, q.source, q.contactVersion, q.orgVersion, q.deptVersion,
                  q.lastSeqId);
}

auto compared(const TContact& c) {
  return std::tie(c.type, c.quarid, c.myQuarid, c.cardContent, c.myCardid, c.isEmail, c.status,
                  c.src, c.latestCardContent, c.ext, c.name, c.namePinyin, c.avatar, c.title, c.org,
                  c.userOrder, c.cardEdited);
}

auto compared(const TCard& c) {
  return std::tie(c.quarid, c.name, c.namePinyin, c.avatar, c.content, c.editable, c.ext, c.title,
                  c.org, c.isDefault, c.isOrg, c.birth, c.address, c.remark, c.emails, c.phones);
}

auto compared(const TDomain& d) {
  return std::tie(d.domain, d.contactSource, d.contactWebSource, d.friendlyDomain, d.activationMode,
                  d.status);
}

}  // namespace

bool TMessage::operator==(const TMessage& other) const {
  return compared(*this) == compared(other);
}

bool Quarid::operator==(const Quarid& other) const { return compared(*this) == compared(other); }

bool TContact::operator==(const TContact& other) const {
  return compared(*this) == compared(other);
}

bool TCard::operator==(const TCard& other) const { return compared(*this) == compared(other); }

bool TDomain::operator==(const TDomain& other) const { return compared(*this) == compared(other); }

}  // namespace lvrx
