// Random numbers: 15-bit values, reseeding repeats a sequence, scaled
// values stay in range, randomset stores one of its two values.
#include <algorithm>
#include <cmath>
#include <set>

#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

class MathRandom : public LibTest {
protected:
    // Calls the handler count times with the same arguments and keeps only the number field, in
    // call order, so equal vectors mean equal sequences.
    std::vector<double> draws(Handler h, const std::vector<Arg>& args, int count) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i) values.push_back(call(h, args).number);
        return values;
    }
    // srand must return no value at all, not a zero.
    void seed(double s) { EXPECT_EQ(call(bi_srand, {num(s)}).kind, Out::None); }
};

TEST_F(MathRandom, ReseedingRepeatsTheSequence) {
    seed(42);
    // Twenty draws are enough to show that seeds 42 and 43 give different sequences, while 42
    // twice gives the same one.
    std::vector<double> first = draws(bi_rand, {}, 20);
    seed(42);
    EXPECT_EQ(draws(bi_rand, {}, 20), first);
    seed(43);
    EXPECT_NE(draws(bi_rand, {}, 20), first);
    seed(-1);   // the seed is taken as an unsigned word: -1 is 4294967295
    std::vector<double> negative = draws(bi_rand, {}, 5);
    seed(4294967295.0);
    EXPECT_EQ(draws(bi_rand, {}, 5), negative);
}

TEST_F(MathRandom, RawValuesAre15Bit) {
    seed(7);
    // Starting low and high at opposite extremes lets the first draw replace both.
    double low = 32767, high = 0;
    for (double v : draws(bi_rand, {}, 5000)) {
        ASSERT_EQ(v, std::floor(v));
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 0);
    EXPECT_LE(high, 32767);
    // All 5000 draws must be whole numbers in 0..32767, and their spread must exceed 30000, so
    // most of the range is reached.
    EXPECT_GT(high - low, 30000);
}

TEST_F(MathRandom, RandomGivesZeroToNMinusOne) {
    seed(1);
    std::set<double> seen;
    for (double v : draws(bi_random, {num(6)}, 600)) seen.insert(v);
    // Six hundred draws of random(6) must hit each of 0..5. random(1) always gives 0, the text "3"
    // is converted to 3, and random(0) gives 0.
    EXPECT_EQ(seen, (std::set<double>{0, 1, 2, 3, 4, 5}));
    for (double v : draws(bi_random, {num(1)}, 100)) ASSERT_EQ(v, 0);
    for (double v : draws(bi_random, {str("3")}, 100)) ASSERT_LT(v, 3);
    for (double v : draws(bi_random, {num(0)}, 10)) ASSERT_EQ(v, 0);
}

TEST_F(MathRandom, RandomsetStoresOneOfTwoValues) {
    seed(3);
    // PICK$ starts as text and must hold a number after every call. Over 50 calls both 10 and 20
    // must appear, and nothing else.
    set_text("PICK$", "old text");
    std::set<double> seen;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(call(bi_randomset, {var("PICK$"), num(10), num(20)}).kind, Out::None);
        Out v = value_of("PICK$");
        ASSERT_EQ(v.kind, Out::Number);
        seen.insert(v.number);
    }
    EXPECT_EQ(seen, (std::set<double>{10, 20}));
}

TEST_F(MathRandom, RandomsetNamesItsTargetByText) {
    // FRESH$ does not exist beforehand and is named by text. Both candidates equal 5 once "5" is
    // converted, so the result is 5 whichever is picked.
    call(bi_randomset, {str("FRESH$"), str("5"), num(5)});
    EXPECT_EQ(value_of("FRESH$"), N(5));
}

}  // namespace
}  // namespace zal::libtest
