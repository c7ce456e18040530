// The one reading of the numbers units send, against the table of odd
// value texts: what each row is by hand, as a decimal, a float, an integer
// of a field and a register byte.
#include "odd_numbers.h"
#include "wire_number.h"

#include <gtest/gtest.h>


TEST(WireNumbers, EveryRowOfTheTableReadsAsWhatItIs)
{
    for (const OddNumber &row : OddNumbers()) {
        SCOPED_TRACE(Shown(row.text));
        const std::optional<double> d = WireDecimal(row.text);
        ASSERT_EQ(d.has_value(), row.value.has_value());
        if (d) {
            EXPECT_DOUBLE_EQ(*d, *row.value);
        }
        EXPECT_EQ(WireFloat(row.text), OddFloat(row));
        EXPECT_EQ(WireByte(row.text), OddByte(row));
        // A signed 16-bit field: its edges are in, one past them is out.
        const std::optional<long long> i16 = WireInteger(row.text, -32768, 32767);
        const bool inField = row.value && row.whole && *row.value >= -32768 && *row.value <= 32767;
        ASSERT_EQ(i16.has_value(), inField);
        if (i16) {
            EXPECT_EQ(*i16, static_cast<long long>(*row.value));
        }
    }
}
