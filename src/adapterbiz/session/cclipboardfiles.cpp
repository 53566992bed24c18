#include "adapterbiz/session/cclipboardfiles.h"

#include "common/encoding.h"
#include "common/text.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/system.h"

namespace lvrx {
namespace {

// "" unless the URI names a file on this machine.
std::string localPathOf(std::string_view uri) {
  constexpr std::string_view kScheme = "file:";
  if (!uri.starts_with(kScheme)) return {};
  uri.remove_prefix(kScheme.size());
  if (uri.starts_with("//")) {
    uri.remove_prefix(2);
    const std::string_view host = uri.substr(0, uri.find('/'));
    if (!host.empty() && host != "localhost" && host != platform::hostName()) return {};
    uri.remove_prefix(host.size());
  }
  // Unlike in a form, a plus sign stands for itself.
  return uri.starts_with('/') ? urlDecode(replaceAll(uri, "+", "%2B")) : "";
}

}  // namespace

std::vector<std::string> CClipboardFiles::GetFileList() {
  std::vector<std::string> paths;
  for (const std::string& line : splitString(platform::readClipboard("text/uri-list"), '\n')) {
    if (const std::string path = localPathOf(trimString(line)); !path.empty()) {
      paths.push_back(localToUtf8(path));
    }
  }
  return paths;
}

}  // namespace lvrx
