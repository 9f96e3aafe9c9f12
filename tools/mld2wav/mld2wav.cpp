// Renders an MLD melody to a 44,100 Hz stereo 16-bit WAV file, to listen to
// what the runtime plays:
//   mld2wav in.mld out.wav        render a file
//   mld2wav --demo out.wav [s]    render the built-in four-track test song
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/sound/audio_mixer.h"
#include "runtime/sound/mld.h"
#include "tools/fixtures/mld_writer.h"

namespace {

// Low byte first, as WAV requires: 44100 (0xAC44) becomes 44 AC. The casts drop everything above
// bit 15.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// Expects interleaved stereo samples. The RIFF size counts everything after its own field: 4 for
// WAVE, 24 for the fmt chunk and 8 for the data header make 36, so one stereo frame (4 bytes)
// gives 40.
std::vector<uint8_t> wav_file(const std::vector<int16_t>& pcm) {
  const uint32_t data_bytes = static_cast<uint32_t>(pcm.size() * 2);
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
  put32(w, 36 + data_bytes);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(w, 16);
  put16(w, 1);          // PCM
  put16(w, 2);          // channels
  put32(w, 44100);      // rate
  put32(w, 44100 * 4);  // bytes a second
  put16(w, 4);          // block
  put16(w, 16);         // bits
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  put32(w, data_bytes);
  // The cast keeps the two's complement bits, so -2 is stored as FE FF.
  for (int16_t s : pcm) put16(w, static_cast<uint16_t>(s));
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint8_t> bytes;
  std::string out;
  // Tested before the plain form, because "--demo out.wav" also has argc 3 and would otherwise be
  // read as an input file named --demo. Without a length the song gets 30; atoi turns text that is
  // not a number into 0.
  if (argc >= 3 && std::strcmp(argv[1], "--demo") == 0) {
    bytes = tovra::fixtures::mld_dense_song(argc >= 4 ? std::atoi(argv[3]) : 30);
    out = argv[2];
  } else if (argc == 3) {
    if (!tovra::platform::read_file(argv[1], bytes)) {
      std::fprintf(stderr, "mld2wav: cannot read %s\n", argv[1]);
      return 1;
    }
    out = argv[2];
  } else {
    std::fprintf(stderr, "usage: mld2wav in.mld out.wav | mld2wav --demo out.wav [seconds]\n");
    return 2;
  }
  // The demo song passes this check too, and nothing is rendered or written when it fails.
  if (!tovra::is_mld(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "mld2wav: not an MLD melody (no \"melo\" magic)\n");
    return 1;
  }
  tovra::MldSound sound;
  sound.bytes = bytes;
  tovra::render_mld(sound, true);
  if (!tovra::platform::write_file_atomic(out, wav_file(sound.pcm))) {
    std::fprintf(stderr, "mld2wav: cannot write %s\n", out.c_str());
    return 1;
  }
  // Seconds come from frames, not single samples: 88200 frames print as 2.000 s.
  std::printf("%s: %llu frames (%.3f s), play time %d ms", out.c_str(),
              static_cast<unsigned long long>(sound.frame_count), sound.frame_count / 44100.0, sound.play_time);
  if (sound.loops)
    std::printf(", loop %llu..%llu", static_cast<unsigned long long>(sound.loop_start),
                static_cast<unsigned long long>(sound.loop_end));
  std::printf("\n");
  return 0;
}
