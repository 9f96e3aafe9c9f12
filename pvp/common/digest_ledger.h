// The per-turn digests of a match's rounds as the two sides trade them: the
// desync cursor (every turn below it was compared, given up or left waiting
// for the peer's late digest), the turns that wait so, this side's digests
// sent again until the peer holds them, and the last round whose digests
// still travel after it ended.
#pragma once
#include <cstdint>

#include "net/match_link.h"
#include "pvp/common/input_rings.h"

namespace tovra::pvp {

class GameAdapter;

// What check found: how many digests it compared, and whether a mismatch
// was found that the caller is to tell the player of (the first few of a
// match are told, and logged, each). `awaited` is the turn below which this
// side needs no more of the peer's digests of the round: the oldest turn
// still waiting, else the cursor.
struct DesyncCheck {
  uint32_t compared = 0;
  bool tell = false;
  uint32_t awaited = 0;
};

// The input cursors of the round a digest step works on.
struct RoundCursors {
  uint32_t start = 0;      // the round's first turn
  uint32_t confirmed = 0;  // every remote input below it is confirmed
  uint32_t filled = 0;     // the newest local input written
};

class DigestLedger {
 public:
  // The cursor starts at `turn`: a round begins there (0: a match's reset).
  void restart_at(uint32_t turn) { checked_ = turn; }
  uint32_t checked_turn() const { return checked_; }

  // Compares the peer's digests with the local slots: the turns from the
  // cursor up to the confirmed one (`end` is the present turn), then the
  // turns behind the cursor whose digest came late, while their slots still
  // hold them. Mismatches are counted in `desyncs`.
  DesyncCheck check(const MatchLink& s, uint16_t round, uint32_t end, const RoundCursors& c, const GameAdapter& game,
                    uint32_t& desyncs);
  // The digest the frame's packet (newest input turn + 1) carries: that of
  // `turn` when the round goes on, the packet's newest input is turn + 1 and
  // every remote input before `turn` is confirmed; else 0.
  uint16_t frame_digest(uint32_t turn, bool over, const RoundCursors& c, GameAdapter& game);
  // Sends the digests of the turns that became final, each in its turn's
  // packet again (newest input turn + 1, the inputs from `rings`), until the
  // peer says it holds them: the oldest first, at most a few a frame, none
  // sent in the last few frames, none far behind the present turn `end`.
  void send_final(MatchLink& s, uint16_t round, uint32_t end, const RoundCursors& c, const InputRings& rings,
                  const GameAdapter& game);

  // The last combat round, whose digests go on travelling once it is over
  // while the custom screen or a pause runs: its round key and present turn.
  void open_tail(uint16_t round, uint32_t end) {
    tail_open_ = true;
    tail_round_ = round;
    tail_end_ = end;
  }
  void close_tail() { tail_open_ = false; }
  bool tail_open() const { return tail_open_; }
  uint16_t tail_round() const { return tail_round_; }
  uint32_t tail_end() const { return tail_end_; }

 private:
  // A turn the cursor passed before the peer's digest of it came waits in
  // the entry of its rollback slot (turn kEmptyTurn: none).
  struct Wait {
    uint32_t turn = kEmptyTurn;
    uint16_t round = 0;
  };
  // When this side's digest of a turn last went out, in send_final's frames.
  struct Send {
    uint32_t turn = kEmptyTurn;
    uint32_t frame = 0;
  };
  static bool compare(uint16_t round, uint32_t t, uint16_t local, uint16_t remote, uint32_t& desyncs);

  uint32_t checked_ = 0;
  Wait waits_[kRollbackSlotCount] = {};
  Send sends_[kRollbackSlotCount] = {};
  uint32_t frame_ = 0;
  bool tail_open_ = false;
  uint16_t tail_round_ = 0;
  uint32_t tail_end_ = 0;
};

}  // namespace tovra::pvp
