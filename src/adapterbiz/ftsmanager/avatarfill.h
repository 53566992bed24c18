#pragma once

#include <string>

#include "adapterbiz/json/avatarurls.h"

// Both give a found row that has no "avatar" the image URL of its peer, and write it back as
// compact JSON. A row that has one, or that is no JSON object, stays as it is.
namespace lvrx {

// For a contact.
void fillRelationAvatar(std::string& objData, AvatarUrls& urls);
// For a group or a session.
void fillRecordAvatar(std::string& objData, AvatarUrls& urls);

}  // namespace lvrx
