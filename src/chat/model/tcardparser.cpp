#include "chat/model/tcardparser.h"

#include <algorithm>
#include <future>
#include <span>
#include <system_error>
#include <utility>

#include "chat/model/tcard.h"
#include "chat/model/tcontact.h"
#include "chat/model/vcard.h"
#include "common/pinyin.h"

namespace lvrx {
namespace {

constexpr size_t kContactsPerThread = 1000;
constexpr size_t kMaxThreads = 4;

template <typename Record>
void fillFromVCard(std::string_view text, Record& record) {
  VCard card;
  if (!parseVCard(text, card)) return;
  record.name = std::move(card.name.m_value);
  if (!record.name.empty()) record.namePinyin = textToPinyin(record.name);
  record.signature = std::move(card.mailSignature.m_value);
  record.avatar = std::move(card.photo.m_value);
  record.org = std::move(card.org.m_value);
  record.title = std::move(card.title.m_value);
}

void fillContacts(std::span<const ContactPtr> contacts) {
  for (const ContactPtr& contact : contacts) {
    if (contact) fillFromVCard(contact->cardContent, *contact);
  }
}

// A remainder earns a thread only when it is more than half a thread's share.
size_t threadsFor(size_t contacts) {
  const bool forRemainder = contacts % kContactsPerThread > kContactsPerThread / 2;
  return std::clamp<size_t>(contacts / kContactsPerThread + forRemainder, 1, kMaxThreads);
}

}  // namespace

void TCardParserImpl::handleContactList(const ContactList& contacts) {
  const size_t threads = threadsFor(contacts.size());
  const size_t share = contacts.size() / threads;
  std::span<const ContactPtr> rest(contacts);
  std::vector<std::future<void>> workers;
  workers.reserve(threads - 1);
  try {
    while (workers.size() < threads - 1) {
      workers.push_back(std::async(std::launch::async, fillContacts, rest.first(share)));
      rest = rest.subspan(share);
    }
  } catch (const std::system_error&) {
    // No thread could be started: its share stays with this one.
  }
  fillContacts(rest);
  for (auto& worker : workers) worker.get();
}

void TCardParserImpl::handleCard(const CardPtr& card) {
  if (card) fillFromVCard(card->content, *card);
}

}  // namespace lvrx
