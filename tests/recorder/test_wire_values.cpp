// The register reads and reply fields of the recorder programs against the
// table of odd value texts, and a handshake whose register texts are no
// bytes: each such read fails with its warning and keeps its field.
#include "sim_fixture.h"

#include "odd_numbers.h"

#include <cmath>

namespace {

TEST(RegisterTexts, OddValueTextsAreBytesOnlyWhenTheyAreWholeNumbersUpTo255)
{
    for (const OddNumber &row : OddNumbers()) {
        SCOPED_TRACE(Shown(row.text));
        EXPECT_EQ(RegisterInt(row.text), OddByte(row));
        // The unit register is read as a decimal number, kept by its byte.
        const bool unitUsable = row.value && *row.value >= 0 && *row.value < 256;
        const std::optional<std::uint8_t> unit = RegisterUnitCode(row.text);
        ASSERT_EQ(unit.has_value(), unitUsable);
        if (unit) {
            EXPECT_EQ(*unit, static_cast<int>(*row.value));
        }

        // As the "mo" reply's body: the text before the carriage return, at
        // most 19 characters, no zero byte in it.
        std::array<char, MSG_RX_SIZE> rx{};
        const std::string line = row.text + "\r";
        std::memcpy(rx.data(), line.data(), std::min(line.size(), rx.size()));
        char text[20];
        const bool fits = row.text.size() <= 19 && row.text.find('\0') == std::string::npos;
        ASSERT_EQ(ParseRegisterValue(rx.data(), MSG_RX_SIZE, text), fits);
        if (fits) {
            EXPECT_EQ(std::string(text), row.text);
        }
    }
}

TEST(RegisterTexts, SetpointIsHighByteTimes256PlusLowByteSigned)
{
    EXPECT_FLOAT_EQ(SetpointFromBytes(1, 44, 10.0f), 30.0f);
    EXPECT_FLOAT_EQ(SetpointFromBytes(255, 236, 10.0f), -2.0f);
    EXPECT_FLOAT_EQ(SetpointFromBytes(255, 156, 1.0f), -100.0f);
    EXPECT_FLOAT_EQ(SetpointFromBytes(0, 75, 1.0f), 75.0f);
    EXPECT_FLOAT_EQ(SetpointFromBytes(127, 255, 1.0f), 32767.0f);
    EXPECT_FLOAT_EQ(SetpointFromBytes(128, 0, 1.0f), -32768.0f);
}

// Each field of the pen scales and both numbers of the calibration: a field
// that is no number within the range of int ends the read there.
TEST(ReplyFields, OddValueTextsInPenScalesAndCalibration)
{
    for (const OddNumber &row : OddNumbers()) {
        SCOPED_TRACE(Shown(row.text));
        const bool intField = row.value && std::fabs(*row.value) < 2147483648.0;
        for (int field = 0; field < 4; ++field) {
            std::string line;
            for (int i = 0; i < 4; ++i)
                line += (i == field ? row.text : std::string("00100")) + (i < 3 ? "," : "\r");
            int out[4] = {7, 7, 7, 7};
            const bool fits = row.text.size() <= 19 && row.text.find_first_of(",\r") == std::string::npos;
            const int n = ParsePenScales(line.data(), static_cast<int>(line.size()), out);
            if (!fits)
                continue;  // the separators are the reply's framing, tested on their own
            EXPECT_EQ(n, intField ? 4 : field);
            if (intField && n == 4) {
                EXPECT_EQ(out[field], static_cast<int>(std::trunc(*row.value)));
            }
        }
        if (row.text.size() > 5 || row.text.find(':') != std::string::npos)
            continue;
        // Two 5-character windows, 3 and 10 characters behind the ':'.
        std::string window = row.text + std::string(5 - row.text.size(), ' ');
        for (int which = 0; which < 2; ++which) {
            const std::string a = which == 0 ? window : "33.00";
            const std::string b = which == 1 ? window : "75.00";
            const std::string line = "HUM CAL:  " + a + "  " + b + "\r";
            int c33 = -1, c75 = -1;
            const bool ok = ParseCalibration(line.data(), static_cast<int>(line.size()), c33, c75);
            EXPECT_EQ(ok, row.value.has_value());
            if (ok) {
                EXPECT_EQ(which == 0 ? c33 : c75, static_cast<int>(std::trunc(*row.value)));
            }
        }
    }
}

class OddRegisters : public SimTest {};

// A setpoint byte or an arming byte that answers no byte's value is a failed
// read of its pair or its register: the warning, and the field as it was.
TEST_F(OddRegisters, ATextThatIsNoByteFailsItsReadWithItsWarning)
{
    unit().setTempSetpoints(33.0, 10.0);
    unit().setAlarmArming(1, true, true);
    unit().setAlarmArming(2, true, false);
    ASSERT_EQ(FindUnit(), 1);
    ASSERT_FLOAT_EQ(comMgr.hal, 33.0f);
    ASSERT_EQ(comMgr.lowAlarmEnable, 1);
    ASSERT_EQ(comMgr.highAlarmEnable, 1);
    ASSERT_EQ(comMgr.lowAlarmEnable2, 1);
    clearHist();

    unit().bendRead(65, ";x1\r");    // low byte of the high setpoint
    unit().bendRead(66, ";300\r");   // above a byte: no OR of 300 with the low byte
    unit().bendRead(72, ";abc\r");   // channel 1 arming
    unit().bendRead(73, ";1e1\r");   // channel 2 arming
    ASSERT_EQ(FindUnit(), 1);

    EXPECT_FLOAT_EQ(comMgr.hal, 33.0f);
    EXPECT_FLOAT_EQ(comMgr.lal, 10.0f);
    EXPECT_EQ(comMgr.lowAlarmEnable, 1);
    EXPECT_EQ(comMgr.highAlarmEnable, 1);
    EXPECT_EQ(comMgr.lowAlarmEnable2, 1);
    EXPECT_EQ(comMgr.highAlarmEnable2, 0);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read high alarm setpoint!"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read low alarm setpoint!"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read alarm inhibits!"), 2);
    EXPECT_EQ(popups.count(), 0u);
}

} // namespace
