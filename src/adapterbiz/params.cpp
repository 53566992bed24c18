#include "adapterbiz/params.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <charconv>
#include <span>

namespace lvrx {
namespace {

using rapidjson::SizeType;
using rapidjson::Value;

template <typename Number>
bool readWhole(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
  return error == std::errc() && end == text.end();
}

// Builds a document from the reader's events. It limits the depth, because writing a value back
// recurses, and converts numbers itself, because the reader rounds fractions inexactly and
// overflows on extreme exponents.
class DocumentBuilder : public rapidjson::BaseReaderHandler<> {
 public:
  explicit DocumentBuilder(rapidjson::Document& document) : document_(document) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool value) { return document_.Bool(value); }
  bool String(const char* text, SizeType size, bool) { return document_.String(text, size, true); }
  bool Key(const char* text, SizeType size, bool) { return document_.Key(text, size, true); }
  bool StartObject() { return ++depth_ <= Params::kMaxDepth && document_.StartObject(); }
  bool StartArray() { return ++depth_ <= Params::kMaxDepth && document_.StartArray(); }

  bool EndObject(SizeType members) {
    --depth_;
    return document_.EndObject(members);
  }

  bool EndArray(SizeType elements) {
    --depth_;
    return document_.EndArray(elements);
  }

  bool RawNumber(const char* digits, SizeType size, bool) {
    const std::string_view text(digits, size);
    if (int64_t number; readWhole(text, number)) return document_.Int64(number);
    if (uint64_t number; readWhole(text, number)) return document_.Uint64(number);
    double number;
    return readWhole(text, number) && document_.Double(number);
  }

 private:
  rapidjson::Document& document_;
  int depth_ = 0;
};

// A document with room for a typical command in the same allocation.
struct OwnedDocument {
  alignas(std::max_align_t) char room[768];
  rapidjson::MemoryPoolAllocator<> pool{room, sizeof room};
  rapidjson::Document document{&pool};
};

const Value* findMember(const Value& object, std::string_view name) {
  const Value key(rapidjson::StringRef(name.data(), name.size()));
  const auto found = object.FindMember(key);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

std::span<const Value> elementsOf(const Value& value) {
  if (!value.IsArray()) return {};
  return {value.Begin(), value.Size()};
}

template <typename Writer>
std::string write(const Value& value) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  value.Accept(writer);
  return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace

Params::Params() : object_(std::make_shared<Value>(rapidjson::kObjectType)) {}

Params::Params(std::shared_ptr<const Value> object) : object_(std::move(object)) {}

std::optional<Params> Params::parse(const std::string& text) {
  constexpr unsigned kFlags =
      rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
  auto read = [&text](rapidjson::Document& document) {
    rapidjson::StringStream stream(text.c_str());
    DocumentBuilder builder(document);
    return !rapidjson::Reader().Parse<kFlags>(stream, builder).IsError();
  };
  const auto owned = std::make_shared<OwnedDocument>();
  if (!owned->document.Populate(read).IsObject()) return std::nullopt;
  return Params({owned, &owned->document});
}

const Value& Params::member(std::string_view name) const {
  static const Value kNull;
  const Value* value = findMember(*object_, name);
  return value ? *value : kNull;
}

bool Params::has(std::string_view name) const { return findMember(*object_, name) != nullptr; }

bool Params::isArray(std::string_view name) const { return member(name).IsArray(); }

bool Params::isBool(std::string_view name) const { return member(name).IsBool(); }

std::optional<std::string> Params::findString(std::string_view name) const {
  const Value& value = member(name);
  if (!value.IsString()) return std::nullopt;
  return value.GetString();
}

std::optional<int> Params::findInt(std::string_view name) const {
  const Value& value = member(name);
  if (!value.IsInt()) return std::nullopt;
  return value.GetInt();
}

std::optional<Params> Params::findObject(std::string_view name) const {
  const Value& value = member(name);
  if (!value.IsObject()) return std::nullopt;
  return Params({object_, &value});
}

std::string Params::getStringParam(std::string_view name, std::string_view fallback) const {
  return findString(name).value_or(std::string(fallback));
}

int Params::getIntParam(std::string_view name, int fallback) const {
  return findInt(name).value_or(fallback);
}

int64_t Params::getInt64Param(std::string_view name, int64_t fallback) const {
  const Value& value = member(name);
  return value.IsInt64() ? value.GetInt64() : fallback;
}

bool Params::getBoolParam(std::string_view name, bool fallback) const {
  const Value& value = member(name);
  return value.IsBool() ? value.GetBool() : fallback;
}

std::string Params::getSectionStringParam(std::string_view section, std::string_view name,
                                          std::string_view fallback) const {
  return findObject(section).value_or(Params()).getStringParam(name, fallback);
}

std::vector<std::string> Params::getStringArrayParam(std::string_view name) const {
  std::vector<std::string> texts;
  for (const Value& element : elementsOf(member(name))) {
    if (element.IsString()) texts.emplace_back(element.GetString());
  }
  return texts;
}

std::set<std::string> Params::getStringSetParam(std::string_view name) const {
  const std::vector<std::string> texts = getStringArrayParam(name);
  return {texts.begin(), texts.end()};
}

std::set<int> Params::getIntSetParam(std::string_view name) const {
  std::set<int> numbers;
  for (const Value& element : elementsOf(member(name))) {
    if (element.IsInt()) numbers.insert(element.GetInt());
  }
  return numbers;
}

std::vector<Params> Params::getObjectArrayParam(std::string_view name) const {
  std::vector<Params> objects;
  for (const Value& element : elementsOf(member(name))) {
    if (element.IsObject()) objects.push_back(Params({object_, &element}));
  }
  return objects;
}

Params Params::withString(std::string_view name, std::string_view text) const {
  const auto copy = std::make_shared<rapidjson::Document>();
  auto& pool = copy->GetAllocator();
  copy->CopyFrom(*object_, pool);
  Value key(name.data(), static_cast<SizeType>(name.size()), pool);
  Value value(text.data(), static_cast<SizeType>(text.size()), pool);
  if (copy->HasMember(key)) {
    (*copy)[key] = value;
  } else {
    copy->AddMember(key, value, pool);
  }
  return Params(copy);
}

std::string Params::toCompactText() const {
  return write<rapidjson::Writer<rapidjson::StringBuffer>>(*object_);
}

std::string Params::toPrettyText() const {
  return write<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(*object_);
}

}  // namespace lvrx
