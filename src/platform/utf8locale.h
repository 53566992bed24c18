#pragma once

#include <locale.h>

namespace lvrx::platform {

// While it lives, the C library's conversions on this thread use UTF-8. The process's locale and
// other threads are not touched.
class Utf8Locale {
 public:
  Utf8Locale() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)), previous_(uselocale(utf8_)) {}
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

  ~Utf8Locale() {
    uselocale(previous_);
    if (utf8_) freelocale(utf8_);
  }

 private:
  const locale_t utf8_;
  const locale_t previous_;
};

}  // namespace lvrx::platform
