// Runs the second game's programs on the generated installed cartridge from
// a new game through a purchase and a trade: the money zone of net map 0,
// the jack-out, town 0's first person and its shop (three chips bought),
// then towns 2 and 4 and the chip trader of town 4's jack-in list (the
// three chips traded for one). The shop's list and the trader's new chip are
// compared with the expected pictures in golden/, and the record that the
// trade saved is read back.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='VyrShop*'
#include <string>
#include <vector>

#include "tests/single/programs/vyr_program.h"

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

// Key codes: 16 LEFT, 18 RIGHT, 19 DOWN, 20 SELECT, 21 left soft key. Up to
// frame 1600 the run of the field test: a new game, the talk, the jack-in,
// the walk to the money zone and its message. Then the soft key, LEFT and
// SELECT jack out, SELECT closes the message; back in town 0, RIGHT and
// SELECT open the talk row and SELECT talks to the first person, who opens
// the shop. Three times SELECT, SELECT, SELECT buy the first chip; the soft
// key leaves. SELECT, DOWN, SELECT move to town 2 and again to town 4 (a
// DOWN the game reads twice: the key state shows it a frame before the
// press). Two RIGHTs and SELECT open the jack-in list, DOWN and SELECT its
// second row, the chip trader. Three SELECTs put the three chips in, SELECT
// trades, SELECT takes the new chip (the game saves).
const std::vector<std::string> kKeys = {
    "1100:20", "1140:20", "1160:18", "1180:20", "1200:18", "1220:20", "1240:16", "1260:20", "1280:18",
    "1300:20", "1320:18", "1340:20", "1360:18", "1380:20", "1400:18", "1420:18", "1440:20", "1460:20",
    "1480:20", "1530-1560:18", "1570:20", "1580:20", "1590:20", "1600:20", "1620:21", "1630:16", "1640:20",
    "1700:20", "1800:21", "1820:18", "1840:20", "1860:20", "1960:20", "1980:20", "2000:20", "2020:20",
    "2040:20", "2060:20", "2080:20", "2100:20", "2120:20", "2140:21", "2180:21", "2200:20", "2220:19",
    "2240:20", "2320:20", "2340:19", "2360:20", "2460:18", "2480:18", "2500:20", "2520:19", "2540:20",
    "2600:20", "2620:20", "2640:20", "2660:20", "2680:20",
};

// The owned count of chip entry e: words 90 on, four entries a word, the
// first in the lowest byte.
int32_t owned(const std::vector<int32_t>& record, int32_t e) { return (record.at(90 + e / 4) >> (8 * (e % 4))) & 255; }

class VyrShop : public VyrProgram {
 protected:
  VyrShop() : VyrProgram("tovra_vyr_shop") {}
};

TEST_F(VyrShop, NewGameBuysChipsAndTradesThem) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    Outcome shop = run_keys(b, 1950, kKeys);
    ASSERT_EQ(shop.code, 0) << shop.err;
    expect_golden(std::string("vyr_shop_") + b.name, shop.frame);

    Outcome trade = run_keys(b, 2690, kKeys);
    ASSERT_EQ(trade.code, 0) << trade.err;
    EXPECT_EQ(trade.err.find("is not built"), std::string::npos) << trade.err;
    expect_golden(std::string("vyr_trader_") + b.name, trade.frame);
    // The record the trade saved: the money zone's 250 zenny less three
    // chips at 5; the three chips of entry 2 traded away; one chip of trader
    // table 0 (entries 0..282 drawn) owned instead.
    const std::vector<int32_t> record = record_of(trade.sav);
    ASSERT_EQ(record.size(), static_cast<size_t>(kRecordInts)) << "no save written";
    EXPECT_EQ(record[5], 235);
    EXPECT_EQ(record[11], 1);
    EXPECT_EQ(owned(record, 2), 0);
    std::vector<int32_t> chips;
    for (int32_t e = 0; e < 588; ++e)
      if (owned(record, e) != 0) chips.push_back(e);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_LT(chips[0], 283);
    EXPECT_EQ(owned(record, chips[0]), 1);
  }
}

}  // namespace

#endif
