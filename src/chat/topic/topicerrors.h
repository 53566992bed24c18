#pragma once

namespace lvrx {

inline constexpr int kErrTopicDuplicate = 463;  // The gateway already has this post or reply.
inline constexpr int kErrTopicNotStored = 10013;
inline constexpr int kErrTopicRecordMissing = 10016;  // The topic or reply that was asked for.
inline constexpr int kErrNoSuchTopic = 10017;         // The topic that was to be acted on.
inline constexpr int kErrTopicDecryption = 10023;
inline constexpr int kErrRecipientRepeated = 10029;
inline constexpr int kErrRecipientIsSender = 10030;

}  // namespace lvrx
