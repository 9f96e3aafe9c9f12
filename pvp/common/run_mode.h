// How this process's battle engine runs, one state each per process: a
// live match owning the game, the battle suites driving it, and the
// unattended run (--pvp-auto-bot: the bot plays, the driver paces itself
// with short sleeps and the program ends with the match's result). The
// program's entry sets the switches before the game starts; the first two
// are the answers the runtime's battle hooks give.
#pragma once

namespace tovra::pvp {

bool match_running();
void set_match_running(bool on);
bool suites_driving();
void set_suites_driving(bool on);
bool auto_bot();
void set_auto_bot(bool on);

}  // namespace tovra::pvp
