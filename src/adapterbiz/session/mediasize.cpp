#include "adapterbiz/session/mediasize.h"

// The installed library is built for wide characters, and its header must be told so.
#define UNICODE
#include <MediaInfo/MediaInfo.h>

#include "common/files.h"
#include "platform/codepage.h"
#include "platform/utf8locale.h"

namespace lvrx {

std::optional<MediaSize> readMediaSize(const std::string& path, MediaKind kind) {
  // The library would also fetch a URL, walk a folder or wait on a pipe, and it reports a file
  // that it cannot open as one without streams.
  if (!isReadableFile(path)) return std::nullopt;

  // It turns the wide path back into bytes by the locale.
  const platform::Utf8Locale locale;
  MediaInfoLib::MediaInfo media;
  // Otherwise a photo among consecutively numbered ones is taken for the start of a video.
  media.Option(L"File_TestContinuousFileNames", L"0");
  media.Open(utf8ToWide(path.c_str()));

  const auto stream =
      kind == MediaKind::Image ? MediaInfoLib::Stream_Image : MediaInfoLib::Stream_Video;
  const auto read = [&](const wchar_t* name) {
    return wideToUtf8(media.Get(stream, 0, name).c_str());
  };
  return MediaSize{read(L"Width"), read(L"Height")};
}

}  // namespace lvrx
