#pragma once

#include <optional>
#include <string>

namespace lvrx {

enum class MediaKind { Image, Video };

// Pixels, as decimal texts.
struct MediaSize {
  std::string width;
  std::string height;
};

// Of the file's first stream of that kind; empty texts when it has none. Nothing when the path
// leads to no regular file that can be read.
std::optional<MediaSize> readMediaSize(const std::string& path, MediaKind kind);

}  // namespace lvrx
