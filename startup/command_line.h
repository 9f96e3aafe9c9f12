// The command line as every program reads it: the same option syntax, the
// same number rules, the same warnings and the same checks of text values.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovra {

struct OptionSpec {
  const char* name;
  bool takes_value;
};

// What reading the command line came to.
enum class LineOutcome { Read, Stopped, Refused };
struct LineResult {
  LineOutcome outcome = LineOutcome::Read;
  std::string refusal;  // the line that refuses a value (Refused)
};
// Called for each recognised option with its value (nullptr for a switch).
// Setting `refusal` refuses the value and ends the reading; returning false
// stops it (--help).
using OptionHandler = std::function<bool(const std::string& name, const char* value, std::string& refusal)>;
// Reads argv[1..argc-1], the one way every program reads its line. An
// option is recognised only by its exact name; a value option takes the
// next argument, and is refused when nothing follows it or when another
// option ("--..." or "-h") stands there instead of a value. The first value
// refused ends the reading. An argument that names no option is skipped
// with a warning line on standard error.
LineResult read_command_line(int argc, char** argv, const std::vector<OptionSpec>& options,
                             const OptionHandler& handle);

// A whole decimal number: an optional sign, then only digits (no blanks, no
// other character, at least one digit), within low..high. Empty and `out` set
// when the value is one; otherwise the line that refuses it, naming the option.
std::string check_int_option(const std::string& option, const char* text, int64_t low, int64_t high, int64_t& out);
// The same for an int32 value.
std::string check_int_option(const std::string& option, const char* text, int32_t low, int32_t high, int32_t& out);
// A value whose range the usage gives but which is held to it later, not
// refused: empty inside low..high, else the warning line that says so.
std::string held_range_warning(const std::string& option, int64_t value, int64_t low, int64_t high);
// A word out of a list, compared without regard to ASCII case: empty when the
// value is one of them, otherwise the line that refuses it and lists them.
std::string check_word_option(const std::string& option, const std::string& value,
                              const std::vector<std::string>& words);

// Ranges of the values that size something.
inline constexpr int32_t kMinScale = 1, kMaxScale = 8;
inline constexpr int32_t kMinFps = 15, kMaxFps = 240;
// The frame limit: 0 is none.
inline constexpr int32_t kMaxFrameLimit = 2147483647;

// What a text value may hold before it is used or stored in controls.cfg.
struct TextRule {
  size_t max_length;
  bool spaces = true;  // false: no blank inside the value
};
// Empty when `value` keeps the rule (an empty value always does: it means
// "not given"); otherwise the line that refuses it, naming the option.
std::string check_text_option(const std::string& option, const std::string& value, const TextRule& rule);

// The text rules of the settings the command line can set.
inline constexpr TextRule kPlayerNameRule{12, true};
inline constexpr TextRule kPlayerUidRule{40, false};
inline constexpr TextRule kServerRule{44, false};

// A folder the program is to read from: empty when `value` names a folder (a
// link to one included) whose entries the program may list and open;
// otherwise the line that refuses it, an empty value included.
std::string check_folder_option(const std::string& option, const std::string& value);

}  // namespace tovra
