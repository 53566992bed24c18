/*
 * Stores groups and their members in the account's chat file and checks the rows by raw SQL, by
 * reading them back and by counting. Groups and members live in two tables that are joined by the
 * group's address, and a group's currNum is a stored number that is changed by steps or recounted
 * from the member rows. Updates come as maps of column names to texts, so the tests also fix how
 * unknown names and texts that do not fit are treated.
 */
#include <gmock/gmock.h>

#include <thread>

#include "chat/db/tablefixture.h"
#include "chat/model/member.h"
#include "chat/model/tgroup.h"

namespace lvrx::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

// The helpers fill just what the tests depend on. A creator is among it because getGroup answers
// false for a group without one.
class Groups : public DbTest {
 protected:
  static GroupPtr group(const std::string& address, ChatType type = ChatType::Group) {
    return shared<TGroup>(
        {.groupQuarid = address, .creatorQuarid = "c@x", .myQuarid = kMe, .chatType = type});
  }
  static MemberPtr member(const std::string& address, MemberStatus status,
                          MemberRole role = MemberRole::Ordinary) {
    return shared<Member>(
        {.memberQuarid = address, .groupQuarid = "g@x", .status = status, .amIadmin = role});
  }
};

TEST_F(Groups, RowsSurviveARestart) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. A column or a reader that went
  // through one would show ...992 instead.
  const std::string groupRow =
      "g@x|" + kAwkwardText + "|ni|av|" + kMe +
      "|1|2|3|c@x|cc|gc|pk|sk|a@x,b@x,|9007199254740993|{}|5|6|7|cfg|4|rn|rp|007";
  const std::string memberRow =
      "g@x|m@x|card|1|find|{}|7|" + kAwkwardText + "|ni|rn|rp|9007199254740993";
  ASSERT_TRUE(db.saveGroupList({shared<TGroup>({.groupQuarid = "g@x",
                                                .groupName = kAwkwardText,
                                                .creatorQuarid = "c@x",
                                                .creatorCard = "cc",
                                                .sharedKey = "sk",
                                                .groupNamePinyin = "ni",
                                                .groupCard = "gc",
                                                .createTime = kLargeNumber,
                                                .myQuarid = kMe,
                                                .groupType = GroupType::NGroup,
                                                .interactType = 6,
                                                .admins = {"a@x", "b@x"},
                                                .memberTimestamp = 7,
                                                .avatar = "av",
                                                .maxNum = 1,
                                                .currNum = 2,
                                                .version = 3,
                                                .agentPubKey = "pk",
                                                .ext = "{}",
                                                .config = "cfg",
                                                .chatType = ChatType::DGroup,
                                                .remarkName = "rn",
                                                .remarkNamePinYin = "rp",
                                                .stickMsgId = "007"})}));
  ASSERT_TRUE(db.saveGroupMemberList(kMe, {shared<Member>({.memberQuarid = "m@x",
                                                           .groupQuarid = "g@x",
                                                           .memberName = kAwkwardText,
                                                           .memberNamePinYin = "ni",
                                                           .remarkName = "rn",
                                                           .remarkNamePinYin = "rp",
                                                           .status = MemberStatus::Blacklisted,
                                                           .cardContent = "card",
                                                           .amIadmin = MemberRole::Admin,
                                                           .timestamp = kLargeNumber,
                                                           .searchAbleContent = "find",
                                                           .ext = "{}"})}));
  restart();

  // Writing back what was read proves the readers too.
  GroupPtr readGroup;
  MemberPtr readMember;
  // The addresses are asked for in capitals, though they were stored in small letters.
  ASSERT_TRUE(db.getGroup(kMe, "G@X", readGroup));
  ASSERT_TRUE(db.getGroupMember(kMe, "G@X", "M@X", readMember));
  // The column holds "a@x,b@x," with a comma at its end, which must not turn into a third, empty
  // admin.
  EXPECT_THAT(readGroup->admins, ElementsAre("a@x", "b@x"));
  // The rows must go first. Saving over them could keep old columns, as it does with a member's
  // ext, and so hide a field that the reader missed.
  ASSERT_TRUE(db.deleteGroup(kMe, "g@x") && db.deleteGroupMembers(kMe, "g@x"));
  ASSERT_TRUE(db.saveGroupList({readGroup}) && db.saveGroupMemberList(kMe, {readMember}));
  EXPECT_EQ(chatSql("select * from GroupInfo"), groupRow);
  EXPECT_EQ(chatSql("select * from GroupMember"), memberRow);
}

TEST_F(Groups, AnUpdateWritesOnlyKnownColumns) {
  ASSERT_TRUE(db.saveGroupList({group("g@x"), group("h@x")}));
  // The key is no column name, although it would change version if it were put into the statement
  // as it is. With no known column left, the update answers false.
  EXPECT_FALSE(db.updateGroup(kMe, "g@x", {{"version = 9, ext", "x"}}));
  // One unknown key does not stop the known ones from being written. "2x" counts as 2, and the
  // chatType "none" is read back as Group.
  EXPECT_TRUE(db.updateGroup(
      kMe, "h@x",
      {{"version", "2x"}, {"chatType", "none"}, {"creatorQuarid", ""}, {"other", "1"}}));

  GroupList groups;
  ASSERT_TRUE(db.getGroupList(kMe, groups));
  // h@x comes first with its new 2; g@x still has 0, since its update was refused.
  EXPECT_EQ(listOf(groups, &TGroup::version), "2 0");
  GroupPtr read;
  // The answer is false, yet the record is filled, so a caller has to look at the answer and not
  // just at the pointer.
  EXPECT_FALSE(db.getGroup(kMe, "h@x", read)) << "it has no creator";
  ASSERT_TRUE(read);
  EXPECT_EQ(read->chatType, ChatType::Group);
}

TEST_F(Groups, APlaceholderNeverReplacesAStoredGroup) {
  const GroupPtr stored = group("g@x");
  stored->sharedKey = "key";
  ASSERT_TRUE(db.saveGroupList({stored}));
  // "G@x" is the stored g@x in another case. The call answers true and leaves the row alone;
  // overwriting it would have lost the key, because the placeholder has none.
  EXPECT_TRUE(db.addGroupIfAbsent(*group("G@x")));
  EXPECT_TRUE(db.addGroupIfAbsent(*group("h@x")));
  EXPECT_EQ(chatSql("select groupQuarid, sharedKey from GroupInfo"), "g@x|key\nh@x|");
}

TEST_F(Groups, AreCountedByChatType) {
  ASSERT_TRUE(db.saveGroupList({group("a@x"), group("b@x"), group("c@x", ChatType::DGroup)}));
  std::map<std::string, int> counts;
  // Type 5 has no groups and gets no entry, not even one with 0. The empty set below means every
  // type, and the map is filled afresh: adding to the old counts would give 4 for type 1.
  EXPECT_TRUE(db.countGroupsByChatType(kMe, {"1", "5"}, counts));
  EXPECT_THAT(counts, ElementsAre(Pair("1", 2)));
  EXPECT_TRUE(db.countGroupsByChatType(kMe, {}, counts));
  EXPECT_THAT(counts, ElementsAre(Pair("1", 2), Pair("4", 1)));
}

TEST_F(Groups, ConcurrentJoinsAreAllCounted) {
  ASSERT_TRUE(db.saveGroupList({group("g@x"), group("h@x")}));
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&] {
        for (int join = 0; join < 25; ++join) EXPECT_TRUE(db.changeGroupCurrNum(kMe, "g@x", 1));
      });
    }
  }
  // The 8 * 25 joins make 200. Taking away 200 would leave 0, below the minimum of 1, so the
  // number stays 200 and is not cut to 1. The next step gives 150, and h@x stays at 0 because its
  // step would go below zero.
  db.changeGroupCurrNum(kMe, "g@x", -200, /*minimum=*/1);
  db.changeGroupCurrNum(kMe, "g@x", -50);
  db.changeGroupCurrNum(kMe, "h@x", -1);
  EXPECT_EQ(chatSql("select currNum from GroupInfo order by groupQuarid"), "150\n0");
}

TEST_F(Groups, MembersAreSelectedByStatusAndRole) {
  using enum MemberStatus;
  ASSERT_TRUE(db.saveGroupList({group("g@x")}));
  EXPECT_FALSE(db.saveGroupMemberList(kMe, {}));
  // The member without an address and the null pointer are passed over, so four of six are stored
  // and the answer is still true.
  ASSERT_TRUE(db.saveGroupMemberList(
      kMe, {member("a", Active, MemberRole::Admin), member("b", Active), member("c", Invited),
            member("d", Removed, MemberRole::Admin), member("", Active), nullptr}));

  MemberList all, invited, admins;
  db.getGroupMembers(kMe, "g@x", all);
  db.getGroupMembersByStatus(kMe, "g@x", /*invited=*/true, invited);
  db.getGroupAdmins(kMe, "g@x", admins);
  // Members of any status are listed here, the removed one too. The admins leave out "d", who has
  // the role but was removed.
  EXPECT_EQ(all.size(), 4);
  EXPECT_EQ(listOf(invited, &Member::memberQuarid), "c");
  EXPECT_EQ(listOf(admins, &Member::memberQuarid), "a");

  // An update that names no member succeeds and must change none; if it reached the whole group,
  // the counts below would be wrong.
  EXPECT_TRUE(db.updateGroupMember(kMe, "g@x", {{"status", "7"}})) << "names nobody";
  EXPECT_TRUE(db.updateGroupMember(kMe, "g@x", {{"memberQuarid", "c"}, {"status", "0"}}));
  // "c" has just changed from invited to status 0, so a, b and c count and the removed "d" does
  // not.
  EXPECT_EQ(db.countGroupMembersByStatus(kMe, "g@x", /*invited=*/false), 3);
  EXPECT_TRUE(db.deleteGroupMember(kMe, "g@x", "b"));
  // With "b" deleted, a and c are left, and the recount writes that 2 into the group's row.
  EXPECT_TRUE(db.recountGroupCurrNum(kMe, "g@x"));
  EXPECT_EQ(chatSql("select currNum from GroupInfo"), "2");
}

TEST_F(Groups, SavingAMemberKeepsItsExt) {
  const MemberPtr applicant = member("a", MemberStatus::Applying);
  ASSERT_TRUE(db.saveGroupMemberList(kMe, {applicant}));
  ASSERT_TRUE(db.updateGroupMemberExt(kMe, "g@x", "a", "applystatus", "applying"));
  // Saves over the stored ext with an empty one. The row's ext wins and is copied into the
  // caller's record, so both agree afterwards.
  applicant->ext = "{}";
  ASSERT_TRUE(db.saveGroupMemberList(kMe, {applicant}));
  EXPECT_EQ(chatSql("select ext ->> 'applystatus' from GroupMember"), "applying");
  EXPECT_EQ(applicant->ext, chatSql("select ext from GroupMember"));
  EXPECT_TRUE(db.deleteGroupMemberExtKey(kMe, "g@x", "a", "applystatus"));
  // The key is gone by now, and removing nothing answers false.
  EXPECT_FALSE(db.deleteGroupMemberExtKey(kMe, "g@x", "a", "applystatus"));
}

}  // namespace
}  // namespace lvrx::test
