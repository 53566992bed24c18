/*
 * Both fillers share one step that parses the row, looks up the URL and writes the row back; they
 * differ only in the keys that name the peer.
 */
#include "adapterbiz/ftsmanager/avatarfill.h"

#include "adapterbiz/params.h"

namespace lvrx {
namespace {

void fillAvatar(std::string& objData, AvatarUrls& urls, std::string (*peerOf)(const Params&)) {
  const std::optional<Params> row = Params::parse(objData);
  if (!row || !row->getStringParam("avatar").empty()) return;
  const std::string url = urls.get(row->getStringParam("myQuarid"), peerOf(*row));
  objData = row->withString("avatar", url).toCompactText();
}

}  // namespace

void fillRelationAvatar(std::string& objData, AvatarUrls& urls) {
  fillAvatar(objData, urls, [](const Params& row) { return row.getStringParam("quarid"); });
}

void fillRecordAvatar(std::string& objData, AvatarUrls& urls) {
  fillAvatar(objData, urls, [](const Params& row) {
    // The talker's address is used only where the row names no group.
    return row.getStringParam("groupQuarid", row.getStringParam("talkerQuarid"));
  });
}

}  // namespace lvrx
