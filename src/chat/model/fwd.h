// Forward declarations of the records, and the shared pointers and lists in which they travel.
#pragma once

#include <memory>
#include <vector>

namespace lvrx {

struct Member;
struct Quarid;
struct TCard;
struct TConfig;
struct TContact;
struct TDepartment;
struct TDomain;
struct TGroup;
struct TGroupInfo;
struct TMessage;
struct TPhoneContact;
struct TSession;
struct TTopic;

using CardPtr = std::shared_ptr<TCard>;
using ConfigPtr = std::shared_ptr<TConfig>;
using ContactPtr = std::shared_ptr<TContact>;
using DepartmentPtr = std::shared_ptr<TDepartment>;
using DomainPtr = std::shared_ptr<TDomain>;
using GroupPtr = std::shared_ptr<TGroup>;
using MemberPtr = std::shared_ptr<Member>;
using MessagePtr = std::shared_ptr<TMessage>;
using PhoneContactPtr = std::shared_ptr<TPhoneContact>;
using QuaridPtr = std::shared_ptr<Quarid>;
using SessionPtr = std::shared_ptr<TSession>;
using TopicPtr = std::shared_ptr<TTopic>;

using CardList = std::vector<CardPtr>;
using ConfigList = std::vector<ConfigPtr>;
using ContactList = std::vector<ContactPtr>;
using DepartmentList = std::vector<DepartmentPtr>;
using DomainList = std::vector<DomainPtr>;
using GroupList = std::vector<GroupPtr>;
using MemberList = std::vector<MemberPtr>;
using MessageList = std::vector<MessagePtr>;
using PhoneContactList = std::vector<PhoneContactPtr>;
using QuaridList = std::vector<QuaridPtr>;
using SessionList = std::vector<SessionPtr>;
using TopicList = std::vector<TopicPtr>;

}  // namespace lvrx
