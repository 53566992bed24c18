#include "http/curleasy.h"

#include <iostream>

#include "common/settings.h"

namespace curl {
namespace {

constexpr long kVerifyHostName = 2;

void check(CURLcode code, const char* function) {
  if (code != CURLE_OK) throw curl_easy_exception(code, function);
}

template <typename T>
T* checked(T* pointer, const char* function) {
  if (!pointer) throw curl_easy_exception("Null pointer intercepted", function);
  return pointer;
}

std::string takeText(char* text, const char* function) {
  return std::unique_ptr<char, void (*)(void*)>(checked(text, function), curl_free).get();
}

size_t writeToStream(char* data, size_t size, size_t count, void* stream) {
  const auto length = static_cast<std::streamsize>(size * count);
  return static_cast<std::ostream*>(stream)->write(data, length) ? size * count : 0;
}

template <typename T>
CURLcode setOption(CURL* handle, CURLoption option, T value) {
  return curl_easy_setopt(handle, option, value);
}

CURLcode setOption(CURL* handle, CURLoption option, const std::string& text) {
  if (option != CURLOPT_POSTFIELDS) return setOption(handle, option, text.c_str());
  // Without the size, libcurl would copy only up to the first NUL.
  setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text.size()));
  return setOption(handle, CURLOPT_COPYPOSTFIELDS, text.data());
}

}  // namespace

// Never undone: transfers may still be running when the process ends. After a failure, libcurl
// reports its own errors at the first transfer.
void global_init() {
  [[maybe_unused]] static const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
}

curl_header::curl_header(const std::vector<std::string>& lines) {
  for (const auto& line : lines) add(line);
}

curl_header::curl_header(const curl_header& other) {
  for (const curl_slist* item = other.get(); item; item = item->next) add(item->data);
}

curl_header& curl_header::operator=(curl_header other) {
  list_.swap(other.list_);
  count_ = other.count_;
  return *this;
}

void curl_header::add(const std::string& line) {
  curl_slist* head = curl_slist_append(list_.get(), line.c_str());
  if (!head) throw curl_exception("Null pointer exception", "curl::curl_header::add");
  if (!list_) list_.reset(head);
  ++count_;
}

ostream_writer::ostream_writer() : ostream_writer(std::cout) {}

ostream_writer::ostream_writer(std::ostream& stream, curl_write_callback function)
    : stream(&stream), function(function ? function : writeToStream) {}

curl_easy::curl_easy(const ostream_writer& writer) {
  global_init();
  handle_.reset(checked(curl_easy_init(), "curl::curl_easy::curl_easy"));
  set_writer(writer);
}

curl_easy::curl_easy(const curl_easy& other) {
  handle_.reset(checked(curl_easy_duphandle(other.get()), "curl::curl_easy::curl_easy"));
}

curl_easy& curl_easy::operator=(curl_easy other) {
  handle_.swap(other.handle_);
  return *this;
}

void curl_easy::add(const easy_option& option) {
  const auto set = [&](const auto& value) { return setOption(get(), option.option, value); };
  check(std::visit(set, option.value), "curl::curl_easy::add");
}

void curl_easy::add(std::initializer_list<easy_option> options) {
  for (const auto& option : options) add(option);
}

void curl_easy::set_writer(const ostream_writer& writer) {
  add({{CURLOPT_WRITEFUNCTION, writer.function}, {CURLOPT_WRITEDATA, writer.stream}});
}

void curl_easy::verify_peer() {
  add({{CURLOPT_SSL_VERIFYPEER, 1}, {CURLOPT_SSL_VERIFYHOST, kVerifyHostName}});
  // This replaces the system's bundle; its authorities stay trusted through CURLOPT_CAPATH.
  const std::string caFile = lvrx::settings::kExtraCaFile.value();
  if (!caFile.empty()) add({CURLOPT_CAINFO, caFile});
}

void curl_easy::perform() { check(curl_easy_perform(get()), "curl::curl_easy::perform"); }

void curl_easy::pause(int bitmask) {
  check(curl_easy_pause(get(), bitmask), "curl::curl_easy::pause");
}

void curl_easy::restore_defaults() { curl_easy_reset(get()); }

info_value curl_easy::get_info(CURLINFO info) const {
  constexpr const char* kFunction = "curl::curl_easy::get_info";
  const int type = info & CURLINFO_TYPEMASK;
  if (type == CURLINFO_LONG) {
    long number = 0;
    check(curl_easy_getinfo(get(), info, &number), kFunction);
    return number;
  }
  curl_slist* head = nullptr;
  check(type == CURLINFO_SLIST ? curl_easy_getinfo(get(), info, &head) : CURLE_UNKNOWN_OPTION,
        kFunction);
  const std::unique_ptr<curl_slist, void (*)(curl_slist*)> list(head, curl_slist_free_all);
  std::vector<std::string> texts;
  for (const curl_slist* item = head; item; item = item->next) texts.emplace_back(item->data);
  return texts;
}

void curl_easy::escape(std::string& text) const {
  text = takeText(curl_easy_escape(get(), text.c_str(), static_cast<int>(text.size())),
                  "curl::curl_easy::escape");
}

void curl_easy::unescape(std::string& text) const {
  text = takeText(curl_easy_unescape(get(), text.c_str(), static_cast<int>(text.size()), nullptr),
                  "curl::curl_easy::unescape");
}

}  // namespace curl
