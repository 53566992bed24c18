#include "chat/model/messagesummary.h"

#include <utility>

namespace lvrx {
namespace {

constexpr std::pair<std::string_view, const char*> kLabels[] = {
    {"voice", "[语音]"},
    {"picture", "[图片]"},
    {"location", "[位置]"},
    {"collection", "[收藏]"},
    {"video", "[视频]"},
    {"share", "[分享]"},
    {"notification", "[通知]"},
    {"mail", "[邮件]"},
    {"message", "[未知消息]"},
    {"card", "[名片]"},
    {"group", "[小组]"},
    {"emoji", "[表情]"},
    {"file", "[文件]"},
    {"red_packet", "[红包]"},
    {"recommend", "[推荐]"},
    {"ss_encrypt", "SSL加密"},
    {"no_encrypt", "无加密"},
    {"you_revoke_message", "你撤回了一条消息"},
    {"revoke_message", "撤回了一条消息"},
    {"peer_revoke_message", "对方撤回了一条消息"},
    {"you", "你"},
};

}  // namespace

std::string messageSummaryText(std::string_view kind) {
  for (const auto& [name, label] : kLabels) {
    if (name == kind) return label;
  }
  return {};
}

}  // namespace lvrx
