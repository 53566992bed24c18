#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Values of a deployment that the ClientInit configuration has no member for. The README lists
// them. Every setting is read here: a value that a number or flag setting cannot take whole leaves
// its default, and one WARNING names the setting and the value.
namespace lvrx::settings {

struct Setting {
  // The environment variable's value, or the default when it is unset or empty.
  std::string value() const;

  const char* variable;
  const char* defaultValue;
};

// What a number setting counts. A size may end in K, M or G (KiB, MiB, GiB), in either case.
enum class Unit { Seconds, Bytes };

struct NumberSetting {
  // The variable's value read whole, when it lies within [least, most]; else the default.
  int64_t value() const;

  const char* variable;
  int64_t defaultValue;
  int64_t least;
  int64_t most;
  Unit unit;
};

// "0" or "1".
struct FlagSetting {
  bool value() const;

  const char* variable;
  bool defaultValue;
};

// Decimal digits, for bytes with one unit behind them, within [least, most]; nothing otherwise.
std::optional<int64_t> parseNumber(std::string_view text, Unit unit, int64_t least, int64_t most);

// Where the warnings about refused values go. Those raised before there is one wait for it (the
// logger reads a setting itself before it can write), and each value is warned of once.
void setWarningSink(std::function<void(const std::string&)> sink);

inline constexpr int64_t kKiB = 1024;
inline constexpr int64_t kMiB = 1024 * kKiB;
inline constexpr int64_t kGiB = 1024 * kMiB;
// The most that a reply or a download without an announced size may have: a file's size holds
// less than 2 GiB.
inline constexpr int64_t kMostReplyBytes = 2 * kGiB - 1;

// The keys under which the address router lists the services of a domain.
inline constexpr Setting kGatewayService{"LVRX_GATEWAY_SERVICE", "gateway.service"};
inline constexpr Setting kRegistrationService{"LVRX_REGISTRATION_SERVICE", "registration.service"};
inline constexpr Setting kDomainsService{"LVRX_DOMAINS_SERVICE", "domains.service"};
inline constexpr Setting kMediaService{"LVRX_MEDIA_SERVICE", "media.service"};
inline constexpr Setting kImagesService{"LVRX_IMAGES_SERVICE", "images.service"};
inline constexpr Setting kMailGatewayService{"LVRX_MAILGATEWAY_SERVICE", "mailgateway.service"};
inline constexpr Setting kMailListService{"LVRX_MAILLIST_SERVICE", "maillist.service"};
inline constexpr Setting kStatusService{"LVRX_STATUS_SERVICE", "status.service"};
inline constexpr Setting kObjectsService{"LVRX_OBJECTS_SERVICE", "objects.service"};
inline constexpr Setting kTrustedService{"LVRX_TRUSTED_SERVICE", "trusted.service"};

// Domains whose addresses are plain e-mail, joined with commas. A name covers its subdomains too,
// unless it begins with "@".
inline constexpr Setting kMailProviders{
    "LVRX_MAIL_PROVIDERS",
    "gmail.com,outlook.com,hotmail.com,yahoo.com,icloud.com,aol.com,protonmail.com,yandex.com,"
    "gmx.com,zoho.com,@live.com,@msn.com,@me.com,@mail.com,@gmx.net,@web.de"};

// The new login key of a reset that names none.
inline constexpr Setting kDefaultLoginKey{"LVRX_DEFAULT_LOGIN_KEY", "lvrxky"};

// "1" has a restore compare the restored key with the one that the service knows.
inline constexpr FlagSetting kCheckRestoredKey{"LVRX_CHECK_RESTORED_KEY", false};

// Signs requests to the address status service.
inline constexpr Setting kStatusAppSecret{"LVRX_STATUS_APP_SECRET", ""};

// What an operator signs to read images. Shared with the image storage, and no secret.
inline constexpr Setting kImagePlaintext{"LVRX_IMAGE_PLAINTEXT",
                                         "6B1F0C52-9D3E-4A77-8C15-E2A4D07B93F8"};

// The domain under which HttpConfig holds the addresses of the storage token service.
inline constexpr Setting kTokenDomain{"LVRX_TOKEN_DOMAIN", ""};

// Whole seconds from one ping of a gateway connection to the next. Two that go without any frame
// in return end the connection.
inline constexpr NumberSetting kPingInterval{"LVRX_PING_INTERVAL", 31, 1, 3600, Unit::Seconds};

// The most bytes that the engine's log files in the log folder hold together; the key store's log
// beside the stores holds at most half as much.
inline constexpr NumberSetting kLogBytes{"LVRX_LOG_BYTES", 512 * kMiB, 16 * kKiB, 1024 * kGiB,
                                         Unit::Bytes};

// A PEM file of certificate authorities to trust besides the system's.
inline constexpr Setting kExtraCaFile{"LVRX_EXTRA_CA_FILE", ""};

// The initialisation vector of AesEcbCipher.
inline constexpr Setting kCipherIv{"LVRX_CIPHER_IV", "0123456789abcdef"};

// The most bytes of a service's reply that is read into memory: its JSON answers are small.
inline constexpr NumberSetting kReplyLimit{"LVRX_REPLY_LIMIT", 4 * kMiB, 1, kMostReplyBytes,
                                           Unit::Bytes};

// The most bytes of a download whose server announces no size.
inline constexpr NumberSetting kDownloadLimit{"LVRX_DOWNLOAD_LIMIT", kGiB, 1, kMostReplyBytes,
                                              Unit::Bytes};

// The most whole seconds that one command spends on requests to the HTTP services, retries and
// router look-ups included. An hour at most, far from where a deadline could overflow.
inline constexpr NumberSetting kCommandHttpSeconds{"LVRX_COMMAND_HTTP_SECONDS", 20, 1, 3600,
                                                   Unit::Seconds};

}  // namespace lvrx::settings
