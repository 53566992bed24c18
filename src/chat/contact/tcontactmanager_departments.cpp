/*
 * Brings the stored departments of an organisation up to date from a list of changes. The reply is
 * first read completely into a DepartmentChanges, split into departments that exist and ids that
 * are gone; only a reply read without error reaches the database. Both halves are written in one
 * transaction, and the version is saved last.
 */
#include "chat/codec/strictreader.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/orgservice.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/tcontact.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kDepartmentExists = 1;

struct DepartmentChanges {
  int64_t version = 0;
  DepartmentList existing;
  std::vector<std::string> gone;
};

TError readChanges(const Json::Value& reply, DepartmentChanges& changes) {
  StrictReader read;
  const Json::Value& data = read.child(reply, "data");
  const Json::Value& list = read.child(data, "deptList");
  // The list's shape is judged only while the reader has no error; an earlier error is returned by
  // read.error() at the end.
  if (read.ok() && !list.isArray()) {
    LOG_ERROR << "TContactManagerImpl::getOrgDepartmentsFromServer format error, response:"
              << krel::loggableReply(writeCompactJson(reply));
    return badListError();
  }
  changes.version = read.number64(data, "version");
  for (const Json::Value& item : elements(list)) {
    const std::string id = read.text(item, "deptId");
    // An entry with any status other than 1 is a removal, and only its id is needed.
    if (read.number(item, "status") != kDepartmentExists) {
      changes.gone.push_back(id);
      continue;
    }
    changes.existing.push_back(std::make_shared<TDepartment>(
        TDepartment{id, read.text(item, "department"), read.number(item, "deptOrder")}));
  }
  return read.error();
}

}  // namespace

TError TContactManagerImpl::getOrgDepartmentsFromServer(const std::string& myQuarid) {
  Json::Value reply;
  const TError fetched = fetchOrgChanges(client_, myQuarid, kOrgDepartments, reply);
  if (!isPlainSuccess(fetched)) return fetched;
  DepartmentChanges changes;
  if (TError read = readChanges(reply, changes); !read.isSuccess()) return read;

  const bool written = db().inTransaction(myQuarid, [&] {
    return db().deleteDepartments(myQuarid, changes.gone) &&
           db().saveDepartmentList(myQuarid, changes.existing);
  });
  // Saving the version after the rows keeps it from running ahead of them: if the write fails, the
  // old version stays.
  return written ? saveVersion(myQuarid, changes.version, SyncMark::DeptVersion) : dbResult(false);
}

}  // namespace lvrx
