// A post or reply travels as one ciphertext for each participant, sealed for that one's public key.
// Outputs are written only on success. No key store is ever created here.
#pragma once

#include <json/forwards.h>

#include <string>

#include "chat/api/iclient.h"
#include "chat/model/fwd.h"

namespace lvrx {

// For `peer`, or for `sender` itself when `peer` is empty. The key of a peer that is no contact is
// asked of the service; code 10004 when there is none.
TError encryptContent(IClient& client, const std::string& sender, const std::string& peer,
                      const std::string& payload, std::string& ciphertext);

TError decryptonContent(IClient& client, const std::string& myQuarid, const std::string& ciphertext,
                        std::string& payload);

// Reads the "message" of an item that was fetched from the gateway, which is logged as `id`. Code
// 10023 when it does not decrypt, 4 when its payload cannot be read.
TError openFetchedItem(IClient& client, const std::string& myQuarid, const Json::Value& item,
                       const std::string& id, MessagePtr& message);

}  // namespace lvrx
