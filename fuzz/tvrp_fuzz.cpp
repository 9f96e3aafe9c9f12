// TVRP datagrams: the header, then the payload by its kind; each payload
// decoder also gets the raw bytes, and what decodes is encoded again.
#include <vector>

#include "net/tvrp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::TvrpHeader h;
  const uint8_t* payload = nullptr;
  size_t plen = size;
  const uint8_t* body = data;
  if (tovra::decode_packet_header(data, size, h, &payload)) {
    body = payload;
    plen = h.payload_length;
  }
  tovra::FighterBuild build;
  if (tovra::decode_fighter_build(body, plen, build)) (void)tovra::encode_fighter_build(build);
  tovra::CustomCommit commit;
  if (tovra::decode_custom_commit(body, plen, commit)) (void)tovra::encode_custom_commit(commit);
  uint16_t round = 0;
  std::vector<uint32_t> words;
  if (tovra::decode_input_batch(body, plen, round, words) && words.size() > tovra::kInputsRecvMax) __builtin_trap();
  return 0;
}
