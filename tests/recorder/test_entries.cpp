// Every recorder program's description replaces what it names: each slot it
// fills is what the core's entry runs (not the core's own version), and each
// callback row is what its name finds (not the core's function of the name).
#include "edition.h"
#include "entry_checks.h"
#include "test_edition.h"

#include "kelt.h"
#include "marn.h"
#include "sibo.h"

#include <gtest/gtest.h>

namespace {

struct Described {
    const char *name;
    const Edition &(*edition)();
};

void PrintTo(const Described &d, std::ostream *os) { *os << d.name; }

class Descriptions : public ::testing::TestWithParam<Described> {
protected:
    void TearDown() override { UseEdition(FoskEdition()); }
};

TEST_P(Descriptions, EverySlotAndCallbackRowReplacesTheCoresOwn)
{
    const Edition &e = GetParam().edition();
    entrycheck::ExpectDescriptionReplaces(e);
}

// The tests' own program replaces every entry, so that the test of each
// entry's hand-over (test_edition.cpp) covers them all.
TEST(TestEdition, FillsEverySlot)
{
    UseEdition(testedition::TestEdition());
    EXPECT_EQ(entrycheck::ExpectEverySlotReplaced(testedition::TestEdition()), entrycheck::EntryCount);
    UseEdition(FoskEdition());
}

const Described described[] = {
    {"zelkfosk", FoskEdition},
    {"zelkkelt", kelt::KeltEdition},
    {"zelkmarn", marn::MarnEdition},
    {"zelksibo", sibo::SiboEdition},
    {"testedition", testedition::TestEdition},
};

INSTANTIATE_TEST_SUITE_P(Programs, Descriptions, ::testing::ValuesIn(described),
                         [](const ::testing::TestParamInfo<Described> &i) { return std::string(i.param.name); });

} // namespace
