#pragma once

#include <string>

// Values of a deployment that the ClientInit configuration has no member for. The README lists
// them.
namespace lvrx::settings {

struct Setting {
  // The environment variable's value, or the default when it is unset or empty.
  std::string value() const;

  const char* variable;
  const char* defaultValue;
};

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
inline constexpr Setting kCheckRestoredKey{"LVRX_CHECK_RESTORED_KEY", "0"};

// Signs requests to the address status service.
inline constexpr Setting kStatusAppSecret{"LVRX_STATUS_APP_SECRET", ""};

// What an operator signs to read images. Shared with the image storage, and no secret.
inline constexpr Setting kImagePlaintext{"LVRX_IMAGE_PLAINTEXT",
                                         "6B1F0C52-9D3E-4A77-8C15-E2A4D07B93F8"};

// The domain under which HttpConfig holds the addresses of the storage token service.
inline constexpr Setting kTokenDomain{"LVRX_TOKEN_DOMAIN", ""};

// Whole seconds from one ping of a gateway connection to the next. Two that go without any frame
// in return end the connection.
inline constexpr Setting kPingInterval{"LVRX_PING_INTERVAL", "31"};

// The most bytes that the engine's log files in the log folder hold together; the key store's log
// beside the stores holds at most half as much. Whole bytes.
inline constexpr Setting kLogBytes{"LVRX_LOG_BYTES", "536870912"};

// A PEM file of certificate authorities to trust besides the system's.
inline constexpr Setting kExtraCaFile{"LVRX_EXTRA_CA_FILE", ""};

// The initialisation vector of AesEcbCipher.
inline constexpr Setting kCipherIv{"LVRX_CIPHER_IV", "0123456789abcdef"};

// The most bytes of a service's reply that is read into memory: its JSON answers are small.
inline constexpr Setting kReplyLimit{"LVRX_REPLY_LIMIT", "4194304"};

// The most bytes of a download whose server announces no size.
inline constexpr Setting kDownloadLimit{"LVRX_DOWNLOAD_LIMIT", "1073741824"};

// The most whole seconds that one command spends on requests to the HTTP services, retries and
// router look-ups included.
inline constexpr Setting kCommandHttpSeconds{"LVRX_COMMAND_HTTP_SECONDS", "20"};

}  // namespace lvrx::settings
