// The program's conversions and checks as tables: engineering values from
// percent of span, the ranges it accepts, registry tenths, the input list,
// register value texts and reply value texts.
#include "kelt.h"

#include "odd_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

TEST(KeltValues, EngineeringValuesOfPercentOfSpan)
{
    struct Case {
        float raw, lower, upper, expected;
    } cases[] = {
        {45.5f, 0, 200, 91.0f}, {0, 4, 20, 4.0f}, {100, 4, 20, 20.0f}, {150, 4, 20, 28.0f},
        {50, 4, 20, 12.0f},     {-3.2f, 0, 10, -0.32f}, {80, 0, 10, 8.0f}, {75, 0, 2, 1.5f},
        {50, -10.5f, 10.5f, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(kelt::Engineering(c.raw, c.lower, c.upper), c.expected, 1e-5)
            << c.raw << " in " << c.lower << ".." << c.upper;
}

TEST(KeltValues, RangesNeedHalfAUnitOfSpan)
{
    struct Case {
        float lower, upper;
        bool good;
    } cases[] = {
        {0, 0.5f, true}, {0, 0.4f, false}, {5, 5, false}, {10, 0, false}, {-10.5f, 10.5f, true}, {4, 20, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kelt::RangeGood(c.lower, c.upper), c.good) << c.lower << ".." << c.upper;
}

TEST(KeltValues, RegistryTenthsRoundToTheNearestTenth)
{
    struct Case {
        float limit;
        int tenths;
    } cases[] = {{12.7f, 127}, {12.3f, 123}, {0.7f, 7}, {-0.7f, -7}, {-10.5f, -105}, {10.5f, 105},
                 {0.0f, 0},    {200.0f, 2000}, {1e20f, 2147483647}, {-1e20f, -2147483647 - 1}};
    for (const Case &c : cases)
        EXPECT_EQ(kelt::Tenths(c.limit), c.tenths) << c.limit;
    // What is saved reads back as itself.
    for (float v : {12.7f, 0.6f, 12.2f, -3.3f})
        EXPECT_FLOAT_EQ(static_cast<float>(kelt::Tenths(v)) / 10.0f, v);
}

TEST(KeltValues, InputListByReportedType)
{
    auto items = [](int reported) {
        int n = 0;
        auto list = kelt::InputItems(reported, n);
        std::string out;
        for (int i = 0; i < n; ++i)
            out += std::string(list[static_cast<size_t>(i)].text) + "=" +
                   std::to_string(list[static_cast<size_t>(i)].code) + ";";
        return out;
    };
    const std::string voltage = "0 - 1v=1;0 - 5v=0;0 - 10v=2;";
    const std::string current = "0 - 20mA=4;4 - 20mA=3;";
    EXPECT_EQ(items(0), voltage);
    EXPECT_EQ(items(2), voltage);
    EXPECT_EQ(items(-1), voltage);
    EXPECT_EQ(items(3), current);
    EXPECT_EQ(items(4), current);
    EXPECT_EQ(items(200), current);
}

// The table of odd value texts as register 10's text and as a reply's
// value text.
TEST(KeltValues, RegisterTextsAndReplyTexts)
{
    for (const OddNumber &row : OddNumbers()) {
        SCOPED_TRACE(Shown(row.text));
        // Register texts are C strings: the register read refuses a text
        // with a zero byte in it before it gets here.
        if (row.text.find('\0') == std::string::npos) {
            int v = -99;
            const bool isInt = row.value && row.whole && std::fabs(*row.value) <= 2147483647.0;
            ASSERT_EQ(kelt::DecimalValue(row.text.c_str(), v), isInt);
            if (isInt) {
                EXPECT_EQ(v, static_cast<int>(*row.value));
            }
        }
        double d = -99;
        const std::optional<float> f = OddFloat(row);
        ASSERT_EQ(kelt::ReadingValue(row.text, d), f.has_value());
        if (f) {
            EXPECT_EQ(d, static_cast<double>(*f));
        }
    }
    for (int code = -1; code <= 5; ++code)
        EXPECT_EQ(kelt::InputTypeKnown(code), code >= 0 && code <= 4) << code;
}

TEST(KeltValues, UnitTextsAreCutToTheirField)
{
    std::array<char, kelt::UNIT_TEXT_MAX + 1> field{};
    const std::string long40(40, 'u');
    kelt::SetUnitText(field, long40.c_str());
    EXPECT_EQ(std::string(field.data()), std::string(29, 'u'));
    kelt::SetUnitText(field, "bar");
    EXPECT_STREQ(field.data(), "bar");
    kelt::SetUnitText(field, nullptr);
    EXPECT_STREQ(field.data(), "");
}
