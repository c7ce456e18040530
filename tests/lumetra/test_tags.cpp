// The reply parsing of the configurator, without a port: tags and their
// values, the unit kind from the unit text, and both whole replies.
#include "tags.h"

#include "odd_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

RxBuffer rx(const std::string &bytes)
{
    RxBuffer b{};
    for (size_t i = 0; i < bytes.size() && i < b.size(); ++i)
        b[i] = bytes[i];
    return b;
}

struct TagCase {
    const char *name;
    std::string reply;
    const char *tag;
    std::optional<double> value;
};

TEST(Tags, ValueOfATag)
{
    const std::string dots(48, '.');
    const TagCase cases[] = {
        {"upper case", "1 TX;SID:12;DID:34;", "SID", 12},
        {"lower case in the reply", "1 tx;sid:12;did:34;", "SID", 12},
        {"mixed case asked", "T:723;_RH:456;", "_rh", 456},
        {"first T", "T:723;_RH:456;SSI:-40;", "T", 723},
        {"separator of any kind", "SID=7;", "SID", 7},
        {"negative", "SSI:-128;", "SSI", -128},
        {"empty value", "SID:;", "SID", std::nullopt},
        {"no number", "SID:abc;", "SID", std::nullopt},
        {"missing tag", "DID:34;CHN:1;", "SID", std::nullopt},
        {"no ';' behind the value", "SID:12", "SID", std::nullopt},
        {"';' before the value", "SID;12;DID:34;", "SID", std::nullopt},
        {"';' right behind the tag", ";SID;", "SID", std::nullopt},
        {"tag ends at byte 50", std::string(47, '.') + "SID:5;", "SID", 5},
        {"tag crosses byte 50", dots + "SID:5;", "SID", std::nullopt},
        {"';' past 50 bytes from the tag", "SID:" + std::string(50, '1') + ";", "SID", std::nullopt},
        // A value longer than 19 characters is none: cut, it would be another.
        {"over-long value", "_RH:12345678901234567890;", "_RH", std::nullopt},
        {"19 characters", "_RH:1234567890123456789;", "_RH", 1234567890123456789.0},
    };
    for (const TagCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<double> v = TagValue(rx(c.reply), c.tag);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
        }
    }
}

TEST(Tags, UnitKindAndBandFromTheFirstCharacter)
{
    const struct {
        const char *text;
        bool receiver;
        int band;
        int firstChannel;
    } cases[] = {
        {"0 RX 900", true, 900, 167}, {"1 TX 900", false, 900, 167}, {"3 RX 868", true, 868, 1},
        {"2 TX 868", false, 868, 1},  {"", false, 868, 1},            {"RX", false, 868, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        UnitKind k = UnitKindOf(c.text);
        EXPECT_EQ(k.receiver, c.receiver);
        EXPECT_EQ(k.band, c.band);
        EXPECT_EQ(BandChannels(k.band)[0].value, c.firstChannel);
    }
    EXPECT_EQ(BandChannels(900)[2].value, 207);
    EXPECT_STREQ(BandChannels(868)[2].label, "869.799500 MHz");
}

TEST(Tags, Identification)
{
    Identification id = ParseIdentification(rx("1 TX 900 V2.04;SID:12;DID:34;CHN:167;ITX:10;\r"));
    EXPECT_TRUE(id.found);
    EXPECT_EQ(id.unitText, "1 TX 900 V2.04");
    EXPECT_EQ(id.read, 4);
    EXPECT_EQ(id.values, (std::array<int, 4>{12, 34, 167, 10}));

    // The character just before "SID" is never part of the unit text.
    EXPECT_EQ(ParseIdentification(rx("ABCD;SID:1;DID:2;CHN:3;ITX:4;")).unitText, "ABCD");
    EXPECT_EQ(ParseIdentification(rx("ABCDxSID:1;")).unitText, "ABCD");
    EXPECT_EQ(ParseIdentification(rx("SID:1;DID:2;CHN:3;ITX:4;")).unitText, "");
    EXPECT_FALSE(ParseIdentification(rx("1 TX;DID:2;CHN:3;ITX:4;")).found);

    // The values read before a missing one count; values truncate toward zero.
    Identification part = ParseIdentification(rx("1;SID:-7.9;DID:2.5;ITX:4;"));
    EXPECT_EQ(part.read, 2);
    EXPECT_EQ(part.values[0], -7);
    EXPECT_EQ(part.values[1], 2);
    // A value beyond an int is no value: the identification stops there.
    EXPECT_EQ(ParseIdentification(rx("1;SID:99999999999999999;DID:1;CHN:1;ITX:1;")).read, 0);
}

TEST(Tags, Reading)
{
    Reading t = ParseReading(rx("T:723;_RH:456;\r"), false);
    EXPECT_TRUE(t.complete);
    EXPECT_FLOAT_EQ(t.temperature, 72.3f);
    EXPECT_FLOAT_EQ(t.humidity, 45.6f);

    // A transmitter's reply is complete without SSI, a receiver's is not.
    EXPECT_FALSE(ParseReading(rx("T:723;_RH:456;\r"), true).complete);
    Reading r = ParseReading(rx("t:723;_rh:456;ssi:-40;\r"), true);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.ssi, -40);

    // Humidity first: a reply without T keeps the humidity it read.
    Reading h = ParseReading(rx("_RH:456;\r"), false);
    EXPECT_FALSE(h.complete);
    EXPECT_EQ(h.read, 1);
    EXPECT_EQ(ParseReading(rx("T:723;\r"), false).read, 0);
}

// The table of odd value texts as each tag's value: a number (of at most 19
// characters) is the value, anything else is a missing value, which makes
// the reading fail at that tag; nothing that is not finite is ever read.
TEST(Tags, OddValueTextsAreValuesOnlyWhenTheyAreNumbers)
{
    for (const OddNumber &row : OddNumbers()) {
        if (row.text.find(';') != std::string::npos)
            continue;
        SCOPED_TRACE(Shown(row.text));
        const bool fits = row.text.size() <= 19;
        const std::optional<double> want = fits ? row.value : std::nullopt;
        const std::optional<double> v = TagValue(rx("_RH:" + row.text + ";"), "_RH");
        ASSERT_EQ(v.has_value(), want.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *want);
        }

        if (!fits)
            continue;  // longer texts would push the next tag past the 50 bytes
        // As the humidity, the temperature and the signal strength.
        const std::optional<float> tenths = row.value ? OddFloat(OddNumber{row.text, *row.value / 10}) : std::nullopt;
        const Reading h = ParseReading(rx("T:723;_RH:" + row.text + ";SSI:-40;\r"), true);
        EXPECT_EQ(h.read, tenths ? 3 : 0);
        EXPECT_EQ(h.complete, tenths.has_value());
        const Reading t = ParseReading(rx("T:" + row.text + ";_RH:456;SSI:-40;\r"), true);
        EXPECT_EQ(t.read, tenths ? 3 : 1);
        EXPECT_TRUE(std::isfinite(t.temperature) && std::isfinite(t.humidity));
        if (tenths) {
            EXPECT_FLOAT_EQ(t.temperature, *tenths);
        }
        const bool intValue = row.value && std::fabs(*row.value) < 2147483648.0;
        const Reading s = ParseReading(rx("T:723;_RH:456;SSI:" + row.text + ";\r"), true);
        EXPECT_EQ(s.complete, intValue);
        if (intValue) {
            EXPECT_EQ(s.ssi, static_cast<int>(std::trunc(*row.value)));
        }
        const Identification id = ParseIdentification(rx("1 TX;SID:1;DID:" + row.text + ";CHN:1;ITX:1;"));
        EXPECT_EQ(id.read, intValue ? 4 : 1);
    }
}

// "T:nan;_RH:inf;" is no reading: the humidity is missing, so nothing is
// read at all.
TEST(Tags, ReadingWithWordsForNumbersIsMissing)
{
    const Reading r = ParseReading(rx("T:nan;_RH:inf;\r"), false);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.read, 0);
    const Reading t = ParseReading(rx("T:nan;_RH:456;\r"), false);
    EXPECT_FALSE(t.complete);
    EXPECT_EQ(t.read, 1);
}

TEST(Tags, SignalReadoutIs120LessTheAbsoluteStrength)
{
    const std::pair<int, int> cases[] = {{-40, 80}, {0, 120}, {-128, -8}, {127, -7}, {40, 80}};
    for (auto [ssi, shown] : cases)
        EXPECT_EQ(SignalReadout(static_cast<std::int8_t>(ssi)), shown) << ssi;
}

} // namespace
