#include "adapterbiz/handlers.h"

#include "adapterbiz/contactmanager/ccontactmanagercommandbiz.h"
#include "adapterbiz/ftsmanager/ftsmanagercommandbiz.h"
#include "adapterbiz/group/cgroupchatcommandbiz.h"
#include "adapterbiz/login/cbackupvkmcommandbiz.h"
#include "adapterbiz/login/clogincommandbiz.h"
#include "adapterbiz/session/cchatcommandbiz.h"
#include "adapterbiz/topic/ctopiccommandbiz.h"
#include "adapterbiz/updownload/cupdownloadcommandbiz2.h"
#include "adapterbiz/vcard/cvcardcommandbiz.h"

namespace lvrx {
namespace {

// Names that JavaScript may send but that stand for no work.
class ReservedCommands : public IActionCommandBiz {
 public:
  ReservedCommands() {
    addCommands({
        {Command::setNetworkStatus, answerNothing},
        {Command::saveMessage, answerNothing},
        {Command::vcardToString, answerNothing},
        {Command::event, answerNothing},
    });
  }
};

}  // namespace

CommandHandlers makeCommandHandlers() {
  CommandHandlers handlers;
  handlers.push_back(std::make_unique<CLoginCommandBiz>());
  handlers.push_back(std::make_unique<CChatCommandBiz>());
  handlers.push_back(std::make_unique<CGroupChatCommandBiz>());
  handlers.push_back(std::make_unique<CBackupVkmCommandBiz>());
  handlers.push_back(std::make_unique<CContactManagerCommandBiz>());
  handlers.push_back(std::make_unique<FtsManagerCommandBiz>());
  handlers.push_back(std::make_unique<CUpDownloadCommandBiz2>());
  handlers.push_back(std::make_unique<CVCardCommandBiz>());
  handlers.push_back(std::make_unique<CTopicCommandBiz>());
  handlers.push_back(std::make_unique<ReservedCommands>());
  return handlers;
}

}  // namespace lvrx
