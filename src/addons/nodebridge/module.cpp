// The module's entry: hands JavaScript values to the bridge as texts, and its answers back.

#include <node_api.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "adapterbiz/iactioncommandbiz.h"
#include "adapterbiz/json/resultjson.h"
#include "addons/nodebridge/bridge.h"
#include "platform/freememory.h"

namespace lvrx {
namespace {

// One call from JavaScript.
class Call {
 public:
  Call(napi_env env, napi_callback_info info) : env_(env) {
    napi_get_cb_info(env, info, &count_, arguments_.data(), nullptr, nullptr);
  }

  bool has(size_t index) const { return index < count_; }

  // The argument as JavaScript converts it to a string, up to its first NUL. Nothing when that
  // conversion throws; the exception is then pending.
  std::optional<std::string> text(size_t index) const {
    napi_value value;
    size_t size = 0;
    if (napi_coerce_to_string(env_, arguments_[index], &value) != napi_ok ||
        napi_get_value_string_utf8(env_, value, nullptr, 0, &size) != napi_ok) {
      return std::nullopt;
    }
    std::string text(size, '\0');
    napi_get_value_string_utf8(env_, value, text.data(), size + 1, nullptr);
    text.resize(std::strlen(text.c_str()));
    return text;
  }

  // No C++ exception may unwind into the host, so one becomes an error answer; so does a text
  // that JavaScript cannot hold, after `lost` has been told.
  napi_value answer(const std::function<std::string()>& produce,
                    const std::function<void()>& lost = {}) const {
    std::string text = answerOrError(produce);
    napi_value value = toString(text);
    if (text.size() >= platform::kLargeWork) {
      std::string().swap(text);
      platform::releaseFreeMemorySoon();
    }
    if (value) return value;
    if (lost) lost();
    return toString(errorToJson({kErrFailed, "The answer is too large to pass on"}));
  }

 private:
  // Null when the host refused, with no exception left pending.
  napi_value toString(const std::string& text) const {
    napi_value value = nullptr;
    if (napi_create_string_utf8(env_, text.data(), text.size(), &value) == napi_ok) return value;
    napi_value ignored;
    napi_get_and_clear_last_exception(env_, &ignored);
    return nullptr;
  }

  napi_env env_;
  std::array<napi_value, 2> arguments_{};
  size_t count_ = arguments_.size();
};

template <std::string (Bridge::*kFunction)(const std::string&)>
napi_value callWithText(napi_env env, napi_callback_info info) {
  const Call call(env, info);
  const std::optional<std::string> text = call.text(0);
  if (!text) return nullptr;
  return call.answer([&] { return (Bridge::instance().*kFunction)(*text); });
}

// An event that JavaScript could not be given is not taken as had.
napi_value callGetDataAction(napi_env env, napi_callback_info info) {
  const Call call(env, info);
  const std::optional<std::string> text = call.text(0);
  if (!text) return nullptr;
  Bridge& bridge = Bridge::instance();
  return call.answer([&] { return bridge.GetDataAction(*text); },
                     [&] { bridge.answerNotHanded(*text); });
}

// The first argument, a handler, is never called: events reach JavaScript only by polling.
napi_value callClientInit(napi_env env, napi_callback_info info) {
  constexpr size_t kConfiguration = 1;
  const Call call(env, info);
  std::optional<std::string> configuration;
  if (call.has(kConfiguration)) {
    configuration = call.text(kConfiguration);
    if (!configuration) return nullptr;
  }
  return call.answer([&] { return Bridge::instance().ClientInit(configuration); });
}

constexpr std::pair<const char*, napi_callback> kExports[] = {
    {"GetDataAction", callGetDataAction},
    {"TestDataAction", callWithText<&Bridge::TestDataAction>},
    {"ClientInit", callClientInit},
    {"VkmInitialized", callWithText<&Bridge::VkmInitialized>},
    {"SystemReset", callWithText<&Bridge::SystemReset>},
    {"SetNetworkStatus", callWithText<&Bridge::SetNetworkStatus>},
};

}  // namespace
}  // namespace lvrx

NAPI_MODULE_INIT() {
  for (const auto& [name, callback] : lvrx::kExports) {
    napi_value function;
    if (napi_create_function(env, name, NAPI_AUTO_LENGTH, callback, nullptr, &function) !=
            napi_ok ||
        napi_set_named_property(env, exports, name, function) != napi_ok) {
      return nullptr;
    }
  }
  return exports;
}
