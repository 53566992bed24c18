#pragma once

// Owning wrappers over libcurl's easy interface. Every failure throws (curlexception.h). An object
// is used by one thread at a time.

#include <curl/curl.h>

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "http/curlexception.h"

namespace curl {

// Initialises libcurl, once. Every curl_easy does so itself.
void global_init();

// A list of header lines. It must outlive the transfers that use it.
class curl_header {
 public:
  curl_header() = default;
  explicit curl_header(const std::vector<std::string>& lines);
  curl_header(const curl_header& other);
  curl_header& operator=(curl_header other);

  void add(const std::string& line);
  int count() const { return count_; }
  curl_slist* get() const { return list_.get(); }

 private:
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> list_{nullptr, curl_slist_free_all};
  int count_ = 0;
};

// Where the body of a reply goes. A stream that fails ends the transfer with CURLE_WRITE_ERROR.
struct ostream_writer {
  ostream_writer();  // To standard output.
  explicit ostream_writer(std::ostream& stream, curl_write_callback function = nullptr);

  std::ostream* stream;
  curl_write_callback function;
};

// An option and its value: a number, a pointer to data or to a function, a text or header lines.
// A text given for CURLOPT_POSTFIELDS is copied, NUL bytes included.
struct easy_option {
  using Value = std::variant<long, const void*, std::string>;

  easy_option(CURLoption option, long number) : option(option), value(number) {}
  easy_option(CURLoption option, std::string text) : option(option), value(std::move(text)) {}
  easy_option(CURLoption option, const curl_header& header) : easy_option(option, header.get()) {}
  template <typename T>
  easy_option(CURLoption option, T* pointer)
      : option(option), value(reinterpret_cast<const void*>(pointer)) {}

  CURLoption option;
  Value value;
};

using info_value = std::variant<long, std::vector<std::string>>;

class curl_easy {
 public:
  explicit curl_easy(const ostream_writer& writer = {});
  curl_easy(const curl_easy& other);
  curl_easy& operator=(curl_easy other);
  bool operator==(const curl_easy& other) const = default;

  void add(const easy_option& option);
  void add(std::initializer_list<easy_option> options);
  void set_writer(const ostream_writer& writer);
  // Demands a valid certificate and host name, from the system's authorities or the CA file of
  // the settings.
  void verify_peer();

  void perform();
  void pause(int bitmask);
  // Forgets every option, the writer included; open connections stay.
  void restore_defaults();
  // For information of the types CURLINFO_LONG and CURLINFO_SLIST.
  info_value get_info(CURLINFO info) const;

  // Percent-encodes all but ASCII letters, digits and "-._~", in place.
  void escape(std::string& text) const;
  void unescape(std::string& text) const;

  CURL* get() const { return handle_.get(); }

 private:
  std::unique_ptr<CURL, void (*)(CURL*)> handle_{nullptr, curl_easy_cleanup};
};

}  // namespace curl
