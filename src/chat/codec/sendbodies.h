// The JSON texts that go with a message when it is sent. Its parent and its mentions are those of
// the record.
#pragma once

#include <string>

#include "chat/api/chatqueries.h"
#include "chat/model/fwd.h"
#include "connect/lvrxcommands.h"

namespace lvrx {

class IRequestHost;

// A single-chat message travels twice, each copy encrypted for its reader.
enum class StoreType { ReceiversCopy = 1, SendersCopy = 2 };

// The header's extra data of one copy. `shown` is the other party as the copy's reader is to see
// it. May block, as makeSessionExtData does.
std::string makeSendSingleMessageRequest(IRequestHost& host, const TMessage& message,
                                         StoreType storeType, const SessionExtData& shown);

// The command and the payload for a C-group. `ciphertext` is the message's payload JSON, encrypted
// with the group's key.
LvrxCommand groupSendCommand(const TMessage& message);
std::string makeSendGroupMessageRequest(const TMessage& message, const std::string& ciphertext);

// The payloads of a CMD_DGROUP_OPERATION. `payloadJson` is plain: the frame is encrypted.
std::string makeSendNGroupMessageRequest(const TMessage& message, const std::string& payloadJson);
std::string makeSendDGroupMessageRequest(const TMessage& message, const std::string& payloadJson,
                                         const std::string& groupName);

}  // namespace lvrx
