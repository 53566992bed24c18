#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chat/db/tdbaccess.h"
#include "chat/model/fwd.h"

namespace lvrx {

// The columns of an account row that tell how far a list has been synced.
enum class SyncMark {
  ContactVersion,
  OrgVersion,
  DeptVersion,
  DisturbVersion,
  MailGroupVer,
  LastInitialTime,
};

// An imported mail or mail folder.
struct EmailMergeItem {
  // A folder's key is the import's root, "/" and its encoded name. A mail's is its folder's key,
  // its UID and ".eml".
  std::string email;
  std::string ext;   // Of a mail: a JSON object.
  std::string time;  // Of a mail: "YYYY-MM-DD HH:MM:SS".
  int version = 0;   // Of a folder: the number of mails at the last import.
};

// The own addresses, their settings and the progress of mail imports.
class AccountTables : public virtual DbAccess {
 public:
  // The key under which a module of settings keeps the version of its list.
  static constexpr const char* kConfigVersionKey = "version";

  // Account rows. Edits and deletions never add one, and are true also when there is none. The
  // list forms skip records without an address and are false for an empty list.
  bool saveQuarid(const QuaridPtr& account);
  bool saveQuarids(const QuaridList& accounts);
  // Both write every column, so they undo what other threads wrote since the record was read.
  bool updateQuarid(const QuaridPtr& account);
  bool updateQuarids(const QuaridList& accounts);
  // Writes that column alone.
  bool setSyncMark(std::string_view quarid, SyncMark mark, int64_t value);
  bool setQuaridExtKey(std::string_view quarid, const std::string& key, const std::string& value);
  // False when the row's `ext` has no such member.
  bool deleteQuaridExtKey(std::string_view quarid, const std::string& key);
  bool deleteQuarid(std::string_view quarid);
  // Null when there is no row.
  QuaridPtr getQuarid(std::string_view quarid);
  QuaridList getAllQuarids();

  // Mail import. Both saves replace the key's whole row.
  bool saveEmailVersion(std::string_view folderKey, int version);
  bool saveEmailMerge(const EmailMergeItem& mail);
  // False when the mail is not stored.
  bool updateEmailMerge(std::string_view mailKey, std::string_view ext);
  // 0 for an unknown folder.
  int loadEmailVersion(std::string_view folderKey);
  // The folders under `root`.
  void loadEmailsWithoutTime(std::string_view root, std::vector<EmailMergeItem>& out);
  // The mail of a key that ends in ".eml", else the folder's mails, newest first. `limit` and
  // `offset` count only when the one is positive and the other not negative. True also for none.
  bool loadEmailMergeList(std::string_view key, std::vector<EmailMergeItem>& out, int limit,
                          int offset);

  // Settings. A key is never empty. To store a list together with its version, use
  // `inDirectoryTransaction`.
  bool setConfigValue(std::string_view key, std::string_view value, std::string_view module);
  // Skips entries without a key. A failure ends the list; the entries before it stay.
  bool setConfigValues(const ConfigList& entries, std::string_view module);
  // False when there is no such setting.
  bool getConfigValue(std::string_view key, std::string& value, std::string_view module);
  // For the next three an empty `module` means all modules, and finding nothing is no failure.
  //
  // No `keys` means all but `kConfigVersionKey`.
  bool getConfigs(const std::vector<std::string>& keys, ConfigList& out, std::string_view module);
  // An empty `key` means all.
  bool deleteConfig(std::string_view key, std::string_view module);
  // Deletes the listed keys, or, without `inList`, all others.
  bool deleteConfigs(const std::vector<std::string>& keys, bool inList, std::string_view module);
};

}  // namespace lvrx
