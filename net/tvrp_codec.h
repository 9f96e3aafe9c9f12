// TVRP: the datagram format of online battles, spoken by the battle session,
// the in-process relay and the server's relay. A fixed 28-byte big-endian
// header and an optional payload; two structured payloads (fighter build and
// chip commit). Pure data transformation: no sockets, no clocks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

inline constexpr size_t kTvrpHeaderSize = 28;
inline constexpr size_t kTvrpMaxDatagram = 1500;
inline constexpr size_t kTvrpMaxPayload = 1200;
inline constexpr uint8_t kTvrpVersion = 1;

enum PacketKind : uint8_t {
  PKT_BIND = 1,
  PKT_BIND_ACK = 2,
  PKT_START = 3,
  PKT_PING = 4,
  PKT_PONG = 5,
  PKT_TURN_ACK = 6,
  PKT_DATA = 7,
  PKT_LEAVE = 8,
  PKT_BUILD_SYNC = 9,
  PKT_BUILD_ACK = 10,
  PKT_COMMIT = 11,
  PKT_COMMIT_ACK = 12,
  PKT_INPUTS = 13,
  PKT_INPUT_ACK = 14,
  PKT_MATCH_END = 15,
};

// Copies of a PKT_LEAVE sent each time a leave is said, by a client and by
// the relay: one lost datagram must not leave the peer waiting out its
// time-out.
inline constexpr int kLeaveSends = 2;

// Header flags of the format negotiation.
inline constexpr uint8_t kFlagBo3 = 0x01;
inline constexpr uint8_t kFlagFormatValid = 0x02;

struct TvrpHeader {
  uint8_t version = kTvrpVersion;
  uint8_t kind = 0;
  uint8_t slot = 0;
  uint8_t flags = 0;
  uint32_t room_id = 0;
  uint32_t token = 0;
  uint32_t seq = 0;
  uint32_t ack = 0;
  uint16_t payload_length = 0;
  uint16_t extra = 0;
};

// The fighter a player brings to an online battle; copied whole.
struct FighterBuild {
  int32_t hp = 100;
  int32_t level[3] = {1, 1, 0};
  int32_t navi_chip_flag = 0;
  int32_t navi_chip = 0;
  std::array<int8_t, 31> parts{};
  std::array<uint32_t, 30> folder{};
  std::string name;
  bool has_vyr_v2 = false;
  std::array<int32_t, 10> ext_values{};
  uint8_t ext_byte = 0;
  uint8_t ext_flags = 0;  // 6 bits used

  bool operator==(const FighterBuild&) const = default;
};

inline constexpr size_t kBuildPayloadMin = 261;
inline constexpr size_t kBuildPayloadMax = 332;
inline constexpr size_t kBuildExtensionSize = 47;
inline constexpr size_t kBuildNameMax = 24;

// A player's chip selection of one round; the battle engine gives the values
// their meaning, the codec copies them bit for bit.
struct CustomCommit {
  uint16_t round = 0;
  uint8_t bytes[4] = {255, 5, 0, 0};
  int16_t single = -1;
  int16_t values[9] = {};
  uint32_t word = 0;
  bool has_ext = false;
  uint8_t ext_byte = 0;
  int16_t ext_value = 0;
  uint8_t ext_bytes[4] = {};
  int16_t ext_values[8] = {};

  bool operator==(const CustomCommit&) const = default;
};

inline constexpr size_t kCommitBaseSize = 30;
inline constexpr size_t kCommitExtSize = 56;

// Input batch of PKT_INPUTS: clients send at most 8 words, receivers take 32.
inline constexpr uint8_t kInputsSendMax = 8;
inline constexpr uint8_t kInputsRecvMax = 32;

void append_u16_be(std::vector<uint8_t>& out, uint16_t v);
void append_u32_be(std::vector<uint8_t>& out, uint32_t v);
void append_u16_le(std::vector<uint8_t>& out, uint16_t v);
void append_u32_le(std::vector<uint8_t>& out, uint32_t v);
uint16_t read_u16_be(const uint8_t* p);
uint32_t read_u32_be(const uint8_t* p);

// Header from the record plus min(length, 1200) payload bytes; the record's
// own payload_length is ignored.
std::vector<uint8_t> encode_packet(const TvrpHeader& header, const uint8_t* payload, size_t length);
// False for a null or short buffer, a wrong magic, or a payload running past
// the datagram. The version is the caller's test.
bool decode_packet_header(const uint8_t* data, size_t length, TvrpHeader& out, const uint8_t** payload);

std::vector<uint8_t> encode_fighter_build(const FighterBuild& build);
bool decode_fighter_build(const uint8_t* payload, size_t length, FighterBuild& out);

std::vector<uint8_t> encode_custom_commit(const CustomCommit& commit);
bool decode_custom_commit(const uint8_t* data, size_t length, CustomCommit& out);

// An input batch payload: round, count, 0, words newest first.
std::vector<uint8_t> encode_input_batch(uint16_t round, const uint32_t* words, uint8_t count);
// Parses an input batch for a receiver (count capped at 32); false when the
// payload is too short for its words.
bool decode_input_batch(const uint8_t* payload, size_t length, uint16_t& round, std::vector<uint32_t>& words);

}  // namespace tovra
