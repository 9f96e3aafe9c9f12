// Runs the first game's programs through the town's shop and chip trader,
// continued from a saved game whose record gives the player money, chips and
// a town where these open: the shop's purchases until the money runs out and
// the refused one, the trader's declined, made and refused trades. Frames are
// compared with the expected pictures in golden/ and the record the run left
// on disk is read back.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebShops*'
#include <string>
#include <vector>

#include "tests/single/programs/qeb_saved_game.h"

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
// key 2, DOWN held six frames onto its save entry, three SELECTs) saves.
const std::vector<std::string> kShopScript = {
    "500:20", "520:18", "530:20", "540:20",                         // into the shop
    "570:20", "580:20", "590:20", "600:20", "610:20", "620:20",     // slot 0, slot 1
    "630:20", "640:20", "650:20", "660:20", "670:20", "690:20",     // slot 1, then short
    "700:21", "720:22", "730-735:19", "750:20", "760:20", "770:20",  // leave, save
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

}  // namespace

#endif
