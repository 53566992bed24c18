/*
 * Gives one group session three different pictures, on the contact, in its vCard and on its group,
 * and checks that they are returned in that order.
 */
#include "chat/api/icontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "support/liveclient.h"

namespace lvrx {
namespace {

using SessionAvatarsTest = test::LiveClientTest;

TEST_F(SessionAvatarsTest, ComeFromTheContactItsCardAndItsGroupInThatOrder) {
  const std::string ann = "ann@avatars.test";
  const std::string team = "g.team@avatars.test";
  IContactManager& contacts = client.getContactManager();
  // A session is named by owner and peer joined with a colon. With nothing stored, the list is
  // empty.
  EXPECT_THAT(contacts.getSessionAvatars(ann + ":" + team), testing::IsEmpty());

  const auto contact = std::make_shared<TContact>(TContact{
      .type = ContactType::Group,
      .quarid = team,
      .myQuarid = ann,
      .cardContent = "BEGIN:VCARD\nPHOTO:of-the-card\nEND:VCARD\n",
      .src = ContactSource::Device,
      .avatar = "of-the-contact",
  });
  ASSERT_EQ(contacts.createContact(contact, /*addNotice=*/false).code, kOk);
  // The group is written straight to the database, under the same owner and address as the
  // contact, which is how the two are matched.
  TGroup group;
  group.groupQuarid = team;
  group.myQuarid = group.creatorQuarid = ann;
  group.avatar = "of-the-group";
  ASSERT_TRUE(LVRXDBImpl::getInstance().addGroupIfAbsent(group));

  EXPECT_THAT(contacts.getSessionAvatars(ann + ":" + team),
              testing::ElementsAre("of-the-contact", "of-the-card", "of-the-group"));
}

}  // namespace
}  // namespace lvrx
