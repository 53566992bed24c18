#pragma once

// The frame codec: packets to signed frames and back. Any thread may call it.

#include <optional>
#include <string>
#include <string_view>

#include "common/terror.h"
#include "connect/frame.h"
#include "connect/linktypes.h"
#include "connect/qzlvrxheader.h"

namespace lvrx {

// A frame that is ready to be written.
struct TLvrxPack {
  std::string data;
  std::string packetId;
};

// Long-connection frames name their device by this text followed by the target address.
// Set it before any session exists.
void setDeviceId(std::string deviceId);

// Stamps header.sendTime, signs with the sender's key and frames `payload`, which encodePayload has
// already protected. Fails with -1 "sign error", or with 3 "failed to encode data" for a header
// that is too long or not UTF-8.
TError genData(QZLVRXHeader& header, std::string_view payload, TLvrxPack& pack);

// The same for a short connection, where the packet id stands for the device.
TError genShortLinkData(QZLVRXHeader& header, std::string_view payload, TLvrxPack& pack);

std::string genPingData();
TError genLoginData(const std::string& targetAddress, const std::string& quarid,
                    const DeviceInfo& device, TLvrxPack& pack);
TError genLogoutData(const std::string& targetAddress, const std::string& quarid, TLvrxPack& pack);

// Reads the frame at the start of `bytes` and decodes its payload. False when the lengths are
// impossible or the header does not parse. A payload that cannot be decrypted is returned as it
// came, and the signature is not examined.
bool parsePacket(std::string_view bytes, QZLVRXHeader& header, std::string& payload);

// Reads the prefix and the header of a frame that begins with `leading`, which need hold no more of
// it. False when the lengths are impossible or the header does not parse; the frame's length is
// not compared with what `leading` holds.
bool parseLeadingHeader(std::string_view leading, QZLVRXHeader& header);

// Fills `header` from the frame's prefix and protobuf header.
bool parseHeader(const Frame& frame, QZLVRXHeader& header, std::string& signature);

// The code in the payload of a control reply; empty when the payload is not such a message.
std::optional<int> parseLoginResp(std::string_view payload);
std::optional<int> parseLogoutResp(std::string_view payload);
std::optional<int> parseServerError(std::string_view payload);

}  // namespace lvrx
