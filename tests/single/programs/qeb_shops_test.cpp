// Runs the first game's programs through the town's shop and chip trader and
// the net's skill kind exchange, continued from a saved game whose record
// gives the player money, chips, a skill and the places where these open:
// the shop's purchases until the money runs out and the refused one, the
// trader's declined, made and refused trades, an exchange and a refused one. Frames are
// compared with the expected pictures in golden/ and the record the run left
// on disk is read back.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebShops*'
#include <string>
#include <vector>

#include "tests/single/programs/qeb_saved_game.h"
#include "tools/fixtures/qeb_cartridge.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace {

class QebShops : public QebSavedGame {
 protected:
  QebShops() : QebSavedGame("tovra_qeb_shops") {}
};

// Town 0 with its second person in slot state 4, whose talk is the shop
// event (shop 0), and 500 zenny. SELECT continues the game in the town;
// RIGHT and SELECT open the talk list, SELECT talks and the shop opens.
// Shop 0 offers its slot 0 (100 zenny, one in stock) and slot 1 (200, two in
// stock) first: three purchases spend the 500 and sell both out; the fourth,
// of slot 2 (300), finds the purse empty. SOFT1 leaves; the VOD menu (soft
// key 2, UP onto its save entry as the list wraps, three SELECTs) saves.
const std::vector<std::string> kShopScript = {
    "500:20", "520:18", "530:20", "540:20",                         // into the shop
    "570:20", "580:20", "590:20", "600:20", "610:20", "620:20",     // slot 0, slot 1
    "630:20", "640:20", "650:20", "660:20", "670:20", "690:20",     // slot 1, then short
    "700:21", "720:22", "730:17", "750:20", "760:20", "770:20",  // leave, save
};

TEST_F(QebShops, ShopSellsUntilTheMoneyRunsOutAndRefusesTheNextPurchase) {
  const std::vector<std::pair<int, const char*>> shots = {
      {560, "shop"}, {575, "shop_confirm"}, {585, "shop_receipt"}, {655, "shop_sold_out"}, {675, "shop_short"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    std::string sav = new_game_save(b);
    ASSERT_FALSE(sav.empty());
    set_saved_word(sav, kZennyWord, 500);
    set_saved_word(sav, kTownStateWord, 0x03020400);
    const int32_t copies2 = saved_copies(sav, 2), copies3 = saved_copies(sav, 3);
    expect_shots(b, sav, kShopScript, shots);
    Outcome end = run_saved(b, 790, sav, kShopScript);
    ASSERT_EQ(end.code, 0) << end.err;
    expect_golden(b, "shop_saved", end.frame);
    const std::string after = saved(end, b);
    EXPECT_EQ(saved_word(after, kZennyWord), 0) << "the refused purchase took nothing";
    EXPECT_EQ(saved_copies(after, 2), copies2 + 1) << "slot 0's chip";
    EXPECT_EQ(saved_copies(after, 3), copies3 + 2) << "slot 1's chip, twice";
    // Slots 0 and 1 sold out; slots 2 and 3 are unlimited (100 and more).
    EXPECT_EQ(static_cast<uint32_t>(saved_word(after, kShopStockWord)), 100u << 16 | 100u << 24);
  }
}

// Town 4, whose jack-in list's second entry is the chip trader, and two
// copies each of chip entries 2 and 3 in the pack. Three SELECTs fill the
// machine; RIGHT and SELECT decline, which gives the last chip back; SELECT
// fills it again and the trade is made: the drawn chip's result panel, the
// receipt, and "again?" answered yes. Two SELECTs then put the two chips left
// in, a third finds the pack empty and is refused; two SOFT1s take the chips
// back and a third leaves.
const std::vector<std::string> kTraderScript = {
    "500:20", "520:18", "530:18", "540:20", "550:19", "560:20",  // into the trader
    "580:20", "590:20", "600:20", "610:18", "620:20",            // declined
    "630:20", "640:20", "650:20", "660:20", "670:20", "680:20",  // traded
    "690:20", "700:20", "710:20", "720:21", "730:21", "740:21",  // refused, out
};

TEST_F(QebShops, TraderDeclinesTradesAndRefusesAnEmptyPack) {
  const std::vector<std::pair<int, const char*>> shots = {{575, "trader"},
                                               {605, "trader_confirm"},
                                               {625, "trader_declined"},
                                               {655, "trader_result"},
                                               {715, "trader_refused"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    std::string sav = new_game_save(b);
    ASSERT_FALSE(sav.empty());
    set_saved_word(sav, kTownWord, 4);
    set_saved_word(sav, kJackInCountWord, (static_cast<uint32_t>(saved_word(sav, kJackInCountWord)) & ~0xFFu) | 2);
    set_saved_word(sav, kChipCountWord, 2u << 16 | 2u << 24);
    expect_shots(b, sav, kTraderScript, shots);
    // The trade saved the game when the drawn chip was handed over; nothing
    // after it saves again.
    Outcome end = run_saved(b, 760, sav, kTraderScript);
    ASSERT_EQ(end.code, 0) << end.err;
    const std::string after = saved(end, b);
    EXPECT_EQ(saved_copies(after, 2), 0) << "both copies spent";
    EXPECT_EQ(saved_copies(after, 3), 1) << "one copy spent";
    int32_t owned = 0;
    for (int32_t e = 0; e < 512; ++e) owned += saved_copies(after, e);
    EXPECT_EQ(owned, 2) << "the chip left and the drawn chip";
  }
}

// Skill entry 5 (skill 1, of size 2, in kind 0) held once, 150 fragments and
// the exchange sign of the net map that town 0's first jack-in point leads
// to switched on. From the town RIGHT twice and SELECT open the jack-in list,
// SELECT asks and SELECT answers; RIGHT held walks into the sign and SELECT
// reads it: the exchange opens. SELECT offers kind 1, RIGHT moves to kind 2,
// SELECT asks and SELECT pays 100 fragments for the exchange; SELECT closes
// the message. The second exchange, back to kind 0, finds 50 fragments and is
// refused. SOFT1 returns to the net map, whose VOD menu saves.
const std::vector<std::string> kExchangeScript = {
    "500:20", "520:18", "530:18", "540:20", "550:20", "560:20", "640-650:18", "670:20",  // to the sign
    "680:20", "690:18", "700:20", "710:20", "725:20",                                      // exchanged
    "735:20", "745:20", "755:20", "765:20",                                                // refused
    "775:21", "790:22", "800:17", "820:20", "830:20", "840:20",                        // saved
};

TEST_F(QebShops, SkillKindIsExchangedForFragmentsAndRefusedWhenTheyAreShort) {
  const std::vector<std::pair<int, const char*>> shots = {{675, "exchange"},
                                                          {695, "exchange_kind"},
                                                          {705, "exchange_confirm"},
                                                          {720, "exchange_done"},
                                                          {760, "exchange_short"}};
  namespace cart = tovra::fixtures::qeb_cartridge;
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    std::string sav = new_game_save(b);
    ASSERT_FALSE(sav.empty());
    set_saved_word(sav, kFragmentWord, 150);
    set_saved_word(sav, kSkillCountWord + 1, 1u << 8);
    set_saved_word(sav, kSignStateWord,
                   static_cast<uint32_t>(saved_word(sav, kSignStateWord)) | 4u << (4 * cart::kExchangeSignMap));
    expect_shots(b, sav, kExchangeScript, shots);
    Outcome end = run_saved(b, 860, sav, kExchangeScript);
    ASSERT_EQ(end.code, 0) << end.err;
    const std::string after = saved(end, b);
    EXPECT_EQ(saved_count(after, kSkillCountWord, 5), 0) << "kind 0 given";
    EXPECT_EQ(saved_count(after, kSkillCountWord, 7), 1) << "kind 2 taken";
    EXPECT_EQ(saved_word(after, kFragmentWord), 50) << "one price of 50 x size 2; the refused one took nothing";
  }
}

}  // namespace

#endif
