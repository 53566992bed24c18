// Keeping the peer's contact in step with the messages of a single chat.
#include "business/upload/tfilenetmanager.h"
#include "chat/api/icontactmanager.h"
#include "chat/codec/cardtext.h"
#include "chat/codec/contactcard.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "chat/model/vcard.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/pinyin.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

std::string ownOf(const TMessage& message) { return sessionOwner(message.sessionId); }
bool isSent(const TMessage& message) { return message.from == ownOf(message); }
bool isReceived(const TMessage& message) { return message.to == ownOf(message); }
// The result refers into the message, so it is valid only as long as the message lives. When the
// owner is neither sender nor receiver, `to` counts as the peer.
const std::string& peerOf(const TMessage& message) {
  return isReceived(message) ? message.from : message.to;
}

// Null means no contact: createOrUpdateContactByMessage then makes one, while updateContactLater
// does nothing. Deleted contacts are left out, so a peer whose contact was deleted counts as
// having none.
ContactPtr findPeerContact(const TMessage& message) {
  ContactPtr contact;
  LVRXDBImpl::getInstance().getContact(ownOf(message), peerOf(message), contact,
                                       /*includeGroups=*/true, /*includeDeleted=*/false);
  return contact;
}

std::string avatarOf(const TContact& contact, bool computeNow) {
  return TFileNetManager::getInstance().resolveImageUrl(contact.myQuarid, contact.quarid, {},
                                                        computeNow, /*postIfMissing=*/true);
}

// The vCard text of a card message, when the card is the peer's own.
std::optional<std::string> peersCardIn(const TMessage& message) {
  const Json::Value content = parseJsonOrNull(message.content);
  // `desc` holds the address the card belongs to, `feedId` the vCard text. If the peer passes on
  // someone else's card, the addresses differ and the peer's contact must not take it.
  if (readString(content, "desc") != peerOf(message)) return std::nullopt;
  return readString(content, "feedId");
}

// False, with only the text taken, when it is no vCard.
bool takeCard(const std::string& text, TContact& contact) {
  contact.cardContent = text;
  return describeFromVCard(contact) != nullptr;
}

std::string firstNameOfPeer(const TMessage& message) {
  if (!message.nickName.empty() && !isSent(message)) return message.nickName;
  const std::string& peer = peerOf(message);
  const SessionPtr session = TSessionManager::findSession(makeSessionId(ownOf(message), peer));
  return session && !session->title.empty() ? session->title : peer.substr(0, peer.find('@'));
}

// Without a directory entry the peer counts as an e-mail address, and so as no application.
void describePeer(const TMessage& message, const QuaridPtr& detail, TContact& contact) {
  const std::string publishedKey = detail ? detail->pubKey : "";
  contact.name = firstNameOfPeer(message);
  contact.isEmail = publishedKey.empty() || message.isEmail;
  // Needs `isEmail` from the line above, and both addresses already set in the contact, since
  // avatarOf looks the image up by them.
  if (!contact.isEmail) contact.avatar = avatarOf(contact, /*computeNow=*/false);
  if (isSent(message)) {
    contact.pubKey = publishedKey;
  } else if (!message.isEmail) {
    // The key that came with the message goes before the published one. For a received e-mail no
    // key is set at all.
    contact.pubKey = message.senderKey.empty() ? publishedKey : message.senderKey;
  }
  if (detail) {
    contact.type = detail->type;
  } else if (contact.quarid.starts_with("f.")) {
    contact.type = ContactType::MailGroup;
  }
}

// Takes the card or the name that the peer's message carries. True when the contact changed.
bool followPeer(const TMessage& received, TContact& contact) {
  if (contact.cardEdited || contact.src == ContactSource::OrgDirectory) return false;
  // Kept for the comparison at the end, because the steps below may assign values the contact
  // already had.
  const TContact before = contact;
  if (received.bodyType == BodyType::VCard) {
    const std::optional<std::string> text = peersCardIn(received);
    if (!text || *text == contact.cardContent) return false;
    // The result is not needed: even text that is no vCard stays in `cardContent`, where the check
    // above compares it with the next card.
    takeCard(*text, contact);
  } else {
    const std::string& name = received.nickName;
    // An unchanged name still goes on while the avatar is empty, which gives the avatar another
    // try below.
    if (name.empty() || (name == contact.name && !contact.avatar.empty())) return false;
    // The name is also written into the stored card, so that card and contact agree. A card that
    // does not parse stays as it is.
    if (VCard card; parseVCard(contact.cardContent, card)) {
      card.name.m_value = name;
      contact.cardContent = vcardToString(card);
    }
    contact.name = name;
    contact.namePinyin = textToPinyin(name);
  }
  if (contact.avatar.empty()) contact.avatar = avatarOf(contact, /*computeNow=*/true);
  return contact != before;
}

// An own message with a name and no content renames the peer. True when it did.
bool renamePeer(const TMessage& sent, TContact& contact) {
  if (sent.nickName.empty() || sent.nickName == contact.name || sent.content != "{}") return false;
  // What is left of a revoked or deleted message looks the same, and bears the user's own name.
  if (sent.aliveStatus != AliveStatus::Live && !isForReceiverOnly(sent)) return false;
  if (CardPtr card; parseCardFromVCard(contact.cardContent, card).isSuccess()) {
    card->name = sent.nickName;
    card->namePinyin = textToPinyin(sent.nickName);
    cardToVCardText(card, contact.cardContent);
  }
  contact.name = sent.nickName;
  return true;
}

}  // namespace

// For a null message or a chat that is not single, `contact` keeps the value the caller gave it.
// Otherwise it is overwritten, with null when no contact could be made.
void TChatManagerImpl::createOrUpdateContactByMessage(const MessagePtr& message,
                                                      ContactPtr& contact) {
  if (!message || message->chatType != ChatType::Single) return;
  contact = findPeerContact(*message);
  if (contact) {
    updateContactByMessage(*message, contact);
  } else {
    contact = createContactByMessage(*message);
  }
}

void TChatManagerImpl::updateContactLater(const MessagePtr& message) {
  if (message->chatType != ChatType::Single) return;
  // The contact is looked up when the task runs, so the update starts from its state at that time.
  // The captured pointer keeps the message alive until then.
  contactQueue_.addTask(trace_task([this, message] {
    if (const ContactPtr contact = findPeerContact(*message))
      updateContactByMessage(*message, contact);
  }));
}

ContactPtr TChatManagerImpl::createContactByMessage(const TMessage& message) {
  if (parseJsonOrNull(message.content).isNull()) {
    LOG_ERROR << "onRecvSingleChatMsg createContact parse json failed";
    return nullptr;
  }
  IContactManager& contacts = client_.getContactManager();
  const auto contact = std::make_shared<TContact>();
  contact->myQuarid = ownOf(message);
  contact->quarid = peerOf(message);
  QuaridPtr detail;
  contacts.getQuridDetailFromServer(contact->quarid, detail);
  if (contacts.isOrgDomain(contact->quarid)) contact->src = ContactSource::OrgDirectory;

  if (!message.isEmail && message.bodyType == BodyType::VCard && isReceived(message)) {
    const std::optional<std::string> text = peersCardIn(message);
    // A card message makes a contact only if the directory knows the peer, the card is the peer's
    // own and its text is a vCard.
    if (!detail || !text || !takeCard(*text, *contact)) return nullptr;
    contact->type = detail->type;
    contact->pubKey = message.senderKey;
  } else {
    describePeer(message, detail, *contact);
  }

  // A suspicious sender's contact is returned with its status set but is not handed to
  // createContact. The mark goes on the session instead.
  if (message.suspicious != 0 && !isSent(message)) {
    contact->status = kStatusSuspicious;
    setSessionStatusFlag(makeSessionId(contact->myQuarid, contact->quarid), kStatusSuspicious, true,
                         KeptBy::ThisDevice);
  } else if (!contact->myQuarid.empty()) {
    contacts.createContact(contact, /*addNotice=*/true);
  }
  return contact;
}

void TChatManagerImpl::updateContactByMessage(const TMessage& message, const ContactPtr& contact) {
  // followPeer and the steps below change the caller's contact in place, and `changed` decides
  // whether it is stored at the end.
  bool changed = isReceived(message) && followPeer(message, *contact);
  if (changed) {
    modifySingleChatSessionExtDataAsync(ownOf(message), peerOf(message),
                                        {contact->name, contact->type, contact->isEmail > 0});
  }
  if (isSent(message)) {
    // `|=` evaluates its right side even when `changed` is already true. With `||`, a first
    // confirmation would keep the same message from renaming the peer.
    changed |= confirmContact(message, *contact);
    changed |= renamePeer(message, *contact);
  } else if (message.suspicious != 0 && !hasStatus(contact->status, kStatusSuspicious)) {
    contact->status |= kStatusSuspicious;
    changed = true;
  }
  if (!changed) return;
  LOG_INFO << "updateContactByMessage need update contact";
  client_.getContactManager().updateContactKeepCard(contact);
}

bool TChatManagerImpl::confirmContact(const TMessage& sent, TContact& contact) {
  if (sent.bodyType == BodyType::Call ||
      hasStatus(contact.status, kStatusSuspicious | kStatusConfirmed)) {
    return false;
  }
  contact.status = withStatus(contact.status | kStatusConfirmed, kStatusStranger, false);
  // Both conditions count: two addresses in one domain are colleagues only if it is an
  // organisation's domain. Otherwise the notice is created.
  const bool isColleague = addressDomain(contact.quarid) == addressDomain(sent.from) &&
                           client_.getContactManager().isOrgDomain(sent.from);
  if (!isColleague) createAddContactNotice(sent.sessionId, contact.type);
  // True for colleagues too, since the new status has to be stored even without a notice.
  return true;
}

}  // namespace lvrx
