#pragma once

#include <memory>
#include <optional>
#include <string>

namespace lvrx {

// What packet protection needs of the client above it: the key type and other people's keys.
class IKeyDirectory {
 public:
  struct Contact {
    std::string name;
    std::string publicKey;
  };

  virtual ~IKeyDirectory() = default;

  virtual int getEncryptMethod() const = 0;

  // Each is empty when there is no record; a record's key may itself be "".
  virtual std::optional<std::string> findOwnKey(const std::string& address) = 0;
  virtual std::optional<Contact> findContact(const std::string& address,
                                             const std::string& owner) = 0;
  virtual std::optional<std::string> fetchPublishedKey(const std::string& address) = 0;
};

// Installs the process-wide directory. Without one the encrypt method is 0 and no key is found.
void setKeyDirectory(std::shared_ptr<IKeyDirectory> directory);

int currentEncryptMethod();

// Finds the public key of `address`: among the contacts of `owner` (which also gives `name`), or
// among the own addresses when `owner` is empty, and failing that on the server, which blocks.
// False, with both outputs untouched, when nobody has a record.
bool lookupDisplayName(const std::string& owner, const std::string& address, std::string& publicKey,
                       std::string& name);

}  // namespace lvrx
