/*
 * Drives a listener list through adding, notifying and removing, where one listener removes
 * another during a notification.
 */
#include "common/listenerlist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lvrx {
namespace {

struct Listener {
  void onEvent(const std::string& text) { react(text); }

  std::function<void(const std::string&)> react;
};

TEST(ListenerList, CallsEachListenerOnceAndLetsItChangeTheList) {
  ListenerList<Listener> listeners;
  std::string heard;
  const auto first = std::make_shared<Listener>();
  const auto second = std::make_shared<Listener>();
  first->react = [&](const std::string& text) {
    heard += "1" + text;
    listeners.remove(second);
  };
  second->react = [&](const std::string& text) { heard += "2" + text; };
  // One listener is added twice and an empty pointer once; neither may lead to an extra call.
  for (const auto& listener : {first, second, first, {}}) listeners.add(listener);

  listeners.notify(&Listener::onEvent, "a");
  listeners.notify(&Listener::onEvent, "b");
  // The second listener still hears "a", though the first has just removed it, and misses "b".
  EXPECT_EQ(heard, "1a2a1b");
  EXPECT_FALSE(listeners.remove(second));
}

}  // namespace
}  // namespace lvrx
