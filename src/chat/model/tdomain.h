#pragma once

#include <cstdint>
#include <string>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"

namespace lvrx {

// Who hands out a domain's addresses. Open, like the enumerations of enums.h.
enum class ActivationMode : int32_t {
  Unknown = 0,
  Organisation = 1,
  Public = 2,
};

// One domain of the service.
struct TDomain {
  // Ignores `defaultCardUrl`.
  bool operator==(const TDomain& other) const;

  std::string domain;
  std::string contactSource;  // JSON array: the organisation's directory services.
  std::string defaultCardUrl;
  std::string contactWebSource;  // JSON array: its web search services.
  std::string friendlyDomain;    // Domain names joined with commas.
  ActivationMode activationMode = ActivationMode::Unknown;
  int32_t status = 0;
};

}  // namespace lvrx
