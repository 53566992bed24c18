// What all stores of the process share. Internal to this folder.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "vkm/storereplacement.h"
#include "vkm/vkmlog.h"
#include "vkm/vkmsdk.h"

namespace vkm {

class vkst;

struct Library {
  // Guards the members below it and every store file. Signing and encrypting do not take it,
  // because the keys of an open store never change.
  std::mutex mutex;
  std::string folder;
  PasswordCallback passwordCallback;
  std::map<std::string, std::shared_ptr<vkst>> instances;  // By user id.
};

// The keys that the password callback gives for the stores of the folder's list.
StoreKeyOf appStoreKeys();

// Never destroyed.
Library& library();

// Makes `code` the last error and returns it.
int fail(int code);

// The same, with a line for the log.
template <typename... Values>
int fail(int code, const Values&... line) {
  vkmlog::log(line...);
  return fail(code);
}

}  // namespace vkm
