// The collection program's options as the command line gives them, and its
// usage text.
#include "apps/collection/lib/options.h"

#include "host/config/host_settings.h"
#include "startup/command_line.h"

namespace tovra {

CollectionOptions parse_collection_options(int argc, char** argv) {
  // Built once, on the first call. The flag marks an option that takes a value. A name listed here
  // also needs a branch in the callback below: without one it falls through to the final return
  // and changes nothing.
  static const std::vector<OptionSpec> kOptions = {
      {"--game", true},  {"--data-dir", true},   {"--asset-dir", true}, {"--scale", true},
      {"--fps", true},   {"--max-frames", true}, {"--headless", false}, {"--fast-forward", false},
      {"--touch", false}, {"--lang", true},
      {"--help", false}, {"-h", false},
  };
  CollectionOptions o;
  const LineResult r = read_command_line(argc, argv, kOptions, [&](const std::string& a, const char* v,
                                                                          std::string& refusal) {
    // Help is told apart by returning false, where the branches below return true even after
    // setting a refusal.
    if (a == "--help" || a == "-h") {
      o.help = true;
      return false;
    }
    if (a == "--headless") o.headless = true;
    else if (a == "--fast-forward") o.fast_forward = true;
    else if (a == "--touch") o.touch = true;
    else if (a == "--game") {
      refusal = check_word_option(a, v, {"qeb", "vyr", "qeb_jp", "qeb_en", "vyr_jp", "vyr_en"});
      // The build name is kept in lower case, so VYR_EN is stored as vyr_en.
      o.game = to_lower_ascii(v);
    } else if (a == "--data-dir") o.data_dir = v;
    else if (a == "--asset-dir") {
      refusal = check_folder_option(a, v);
      // A refused folder leaves asset_dir as it was, while --data-dir above is taken without a
      // check here.
      if (refusal.empty()) o.asset_dir = v;
    }
    else if (a == "--scale") refusal = check_int_option(a, v, kMinScale, kMaxScale, o.scale);
    else if (a == "--fps") {
      refusal = check_int_option(a, v, kMinFps, kMaxFps, o.fps);
      // Passed on during the read itself, so an accepted rate has already reached the settings if
      // a later option is refused.
      if (refusal.empty()) set_fps_option(o.fps);
    } else if (a == "--max-frames") refusal = check_int_option(a, v, 0, kMaxFrameLimit, o.max_frames);
    else if (a == "--lang") {
      refusal = check_word_option(
          a, v, {"auto", "zh", "cn", "chinese", "jp", "ja", "japanese", "orig", "original", "en", "eng", "english"});
      // Leaves before anything is stored, so a refused word changes none of the three language
      // fields.
      if (!refusal.empty()) return true;
      o.lang_text = to_lower_ascii(v);
      const std::string& w = o.lang_text;
      // The aliases fold into one number: 0 for zh, 1 for jp and orig, 2 for en. With "--lang JA",
      // lang_text becomes "ja", lang 1 and lang_given true. The word "auto" matches no group and
      // returns early, so it sets lang_text but not lang_given.
      if (w == "zh" || w == "cn" || w == "chinese") o.lang = 0;
      else if (w == "jp" || w == "ja" || w == "japanese" || w == "orig" || w == "original") o.lang = 1;
      else if (w == "en" || w == "eng" || w == "english") o.lang = 2;
      else return true;
      o.lang_given = true;
    }
    return true;
  });
  if (r.outcome == LineOutcome::Refused) o.refused = r.refusal;
  return o;
}

std::string collection_usage(const char* program) {
  std::string u = "Usage: ";
  // Adding a null pointer to a std::string is undefined, so a null name counts as empty.
  u += program ? program : "";
  u += " [options]\n";
  // The names, ranges and defaults below are plain text. A change to the option table or to limits
  // such as kMaxScale or kMinFps has to be repeated here by hand.
  u += "  --game <build>        Start a build without the launcher: qeb, vyr, qeb_jp, qeb_en, vyr_jp, vyr_en\n"
       "  --lang <mode>         Launch language: zh (JP build + Chinese pack), jp (orig), en, auto\n"
       "  --asset-dir <path>    Folder holding assets/ (searched first, then the program's folder)\n"
       "  --data-dir <path>     Folder for controls.cfg, the saves and the service state\n"
       "  --scale <int>         Window scale factor (1..8, default: 3 -> 720x780)\n"
       "  --fps <int>           Target render FPS (15..240, default: 60)\n"
       "  --max-frames <N>      Exit after N rendered frames (0: no limit)\n"
       "  --headless            Run the first build that has its files without a window\n"
       "  --fast-forward        Disable frame sleep for rapid testing\n"
       "  --touch               Show the on-screen touch pad\n"
       "  --help, -h            Show this text\n";
  return u;
}

}  // namespace tovra
