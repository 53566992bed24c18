// Ext data: the compact JSON text that travels with sessions and group requests and tells the other
// side how to show the conversation.
#pragma once

#include <string>

#include "chat/model/enums.h"

namespace lvrx {

class IRequestHost;

// Both name the image storage of `address` as "avatarHost", and may block while they look it up.
std::string makeSessionExtData(IRequestHost& host, const std::string& address,
                               const std::string& name, ContactType contactType, bool isEmail);
std::string makeGroupCardExtData(IRequestHost& host, const std::string& address,
                                 const std::string& name, const std::string& adminName);

// Both change nothing unless `extData` is a JSON object. The second keeps `name` when the object
// has none.
void parseNameAndAdminName(const std::string& extData, std::string& name, std::string& adminName);
void parseNameAndAvatarHost(const std::string& extData, std::string& name, std::string& avatarHost);

// Stores the avatar host that ext data claims for the domain of `address`. Image URLs carry the
// user's signature, so the router's answer wins over the claim, and only an http(s) URL is taken.
// False when there was nothing to take, as for an empty claim.
bool adoptAvatarHost(IRequestHost& host, const std::string& address, const std::string& claimed);

}  // namespace lvrx
