#pragma once

#include <curl/curl.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace curl {

class curl_exception : public std::exception {
 public:
  using Trace = std::vector<std::pair<std::string, std::string>>;  // Error text, function name.

  curl_exception(std::string error, std::string function)
      : trace_{{std::move(error), std::move(function)}} {}

  Trace trace_entries() const { return trace_; }

 private:
  Trace trace_;
};

class curl_easy_exception : public curl_exception {
 public:
  using curl_exception::curl_exception;
  curl_easy_exception(CURLcode code, std::string function)
      : curl_exception(curl_easy_strerror(code), std::move(function)), code_(code) {}

  // CURLE_OK when libcurl answered a null pointer instead of a code.
  CURLcode error_code() const { return code_; }

 private:
  CURLcode code_ = CURLE_OK;
};

}  // namespace curl
