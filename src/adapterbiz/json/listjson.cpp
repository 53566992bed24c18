#include "adapterbiz/json/listjson.h"

#include <algorithm>

#include "common/json.h"

namespace lvrx {
namespace {

constexpr char kTruncated[] = "truncated";
constexpr std::string_view kPlaceholder = "null";

}  // namespace

bool ListBudget::take(size_t bytes) {
  if (cut_ || (taken_ && bytes > kMaxListBytes - std::min(used_, kMaxListBytes))) {
    cut_ = true;
    return false;
  }
  used_ += bytes;
  taken_ = true;
  return true;
}

std::mutex& listPartsMutex() {
  static std::mutex& mutex = *new std::mutex;
  return mutex;
}

bool appendWithin(Json::Value& list, Json::Value record, ListBudget& budget) {
  if (!budget.take(jsonToString(record).size())) return false;
  list.append(std::move(record));
  return true;
}

void markIfCut(Json::Value& answer, const ListBudget& budget) {
  if (budget.isCut()) answer[kTruncated] = true;
}

StyledListAnswer::StyledListAnswer(Json::Value head, const char* key)
    : head_(std::move(head)), key_(key) {
  const std::string skeleton = skeletonText();
  text_.assign(skeleton, 0, listPlace(skeleton));
  text_ += "\n\t[\n\t\t";
  listStart_ = text_.size();
}

std::string StyledListAnswer::skeletonText() const {
  Json::Value skeleton = head_;
  skeleton[key_] = Json::Value();
  return jsonToString(skeleton);
}

size_t StyledListAnswer::listPlace(const std::string& skeleton) const {
  const std::string member = std::string("\n\t\"") + key_ + "\" : ";
  return skeleton.find(member + std::string(kPlaceholder)) + member.size();
}

void StyledListAnswer::expect(size_t records) {
  if (count_ == 0) return;
  const size_t each = (text_.size() - listStart_) / count_;
  text_.reserve(text_.size() + std::min(each * records, kMaxListBytes) * 9 / 8);
}

bool StyledListAnswer::add(const Json::Value& record) {
  const size_t before = text_.size();
  if (count_ > 0) text_ += ",\n\t\t";
  appendStyledJson(record, kRecordDepth, text_);
  return keepIfFits(before);
}

bool StyledListAnswer::add(std::span<StyledMember> record) {
  const size_t before = text_.size();
  if (count_ > 0) text_ += ",\n\t\t";
  if (!appendStyledMembers(record, kRecordDepth, text_)) {
    text_.resize(before);
    return add(toJsonObject(record));
  }
  return keepIfFits(before);
}

bool StyledListAnswer::keepIfFits(size_t before) {
  if (budget_.take(text_.size() - before)) return ++count_, true;
  text_.resize(before);
  return false;
}

// "truncated" sorts after the list, so what comes before it is the same either way.
std::string StyledListAnswer::finish(bool cut) && {
  if (cut || budget_.isCut()) head_[kTruncated] = true;
  if (count_ == 0) return jsonToString(head_) + '\n';
  const std::string skeleton = skeletonText();
  text_ += "\n\t]";
  text_.append(skeleton, listPlace(skeleton) + kPlaceholder.size());
  text_ += '\n';
  return std::move(text_);
}

Json::Value textToJsonValue(const std::string& text) {
  Json::Value value;
  parseJson(text, value);
  return value;
}

}  // namespace lvrx
