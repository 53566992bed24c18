#include "filenetfixture.h"

namespace lvrx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

constexpr const char* kGroup = "d.team@example.org";

class Images : public FileNet {
 protected:
  // What the storage, which checks the signature, serves at the URL.
  std::string fetch(Text url) {
    // Forced, because the "got" file of an earlier fetch would otherwise be taken as the answer.
    const auto id = net_->downloadFileWithForceLoad(url, "", files_.file("got"), true, handle_);
    return readFile(outcomes_.await(id).result).value_or("refused");
  }
};

TEST_F(Images, EachKindIsUploadedWhereItsSignedUrlLooks) {
  const Outcome own =
      outcomes_.await(net_->uploadImg(files_.write("1", "own"), kAlice, kAlice, "", "id", handle_));
  outcomes_.await(net_->uploadGroupImg(files_.write("2", "group"), kAlice, kGroup, "", handle_));
  outcomes_.await(net_->uploadGroupFile(files_.write("3", "member"), kAlice, kGroup, "", handle_));
  EXPECT_THAT(stringsOf(requests()[0]["formOrder"]),
              ElementsAre("alg", "operator", "plaintxt", "signature", "userId"));
  // A member's image lies under the group, while the group's own image is stored like a user's.
  EXPECT_EQ(requests()[2]["path"], "/groups/d.team@example.org/images/alice@example.org");

  EXPECT_THAT(own.result, StartsWith(service_.url("/users/images/alice@example.org?signature=")));
  EXPECT_THAT(own.result, EndsWith("&operator=alice@example.org&plaintxt=id&alg=ECDSA"));
  EXPECT_EQ(fetch(own.result), "own");
  EXPECT_EQ(fetch(net_->getImageUrl(kAlice, kAlice, "")), "own");
  EXPECT_EQ(fetch(net_->getImageUrl(kAlice, kGroup, "")), "group");
  EXPECT_EQ(fetch(net_->getImageUrl(kAlice, kAlice, kGroup)), "member");

  // No id is passed this time, yet the result is the first URL again, with plaintxt=id.
  EXPECT_EQ(outcomes_.await(net_->uploadImg(path_, kAlice, kAlice, "", "", handle_)).result,
            own.result);
  EXPECT_EQ(
      outcomes_.await(net_->uploadGroupImg(path_, "a@unknown.org", kGroup, "", handle_)).error.desc,
      "get address failure");
}

TEST_F(Images, AnUnknownHostIsResolvedInTheBackgroundAndTheUrlOutlivesARestart) {
  net_->setImageUrlCallback([&](Text, Text address, Text, Text url) {
    outcomes_.end(address, {{}, url});
  });
  EXPECT_THAT(net_->getImageUrls(kAlice, {kGroup}, ""), ElementsAre(""));
  // Both calls return an empty string at once, and the callback later files the URL under the
  // address.
  EXPECT_EQ(net_->resolveImageUrl(kAlice, kGroup, "", false, true), "");
  const std::string url = outcomes_.await(kGroup).result;
  EXPECT_THAT(url, StartsWith(service_.url("/users/images/")));

  restart();
  db_->putAvatarHost("a@odd.org", "file:///");
  // The known host now gives the URL directly. An unresolvable domain and a stored host that is a
  // file: address both give an empty one.
  EXPECT_THAT(net_->getImageUrls(kAlice, {kGroup, "a@unknown.org", "a@odd.org"}, ""),
              ElementsAre(url, "", ""));
}

TEST_F(Images, AnAddressCannotChangeThePathOrQuery) {
  // The slash in "g/.." becomes %2F, so the dots cannot climb out of the path. The ?, # and & are
  // escaped too, while @ and + stay as they are.
  EXPECT_THAT(net_->getImageUrl(kAlice, "../a?b#c&d%\\ \n+@example.org", "g/.."),
              StartsWith(service_.url(
                  "/groups/g%2F../images/..%2Fa%3Fb%23c%26d%25%5C%20%0A+@example.org?signature=")));
}

}  // namespace
}  // namespace lvrx::test
