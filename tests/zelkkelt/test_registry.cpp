// The fourteen registry values: what a save writes, what a start reads back,
// and the keys that give the defaults warning.
#include "kelt_fixture.h"

#include "registry.h"
#include "settings.h"
#include "startup.h"

#include <filesystem>

namespace {

// The helpers reach this key directly, so a save is checked without the program's own reading
// code, and a start without its writing code.
const char kKey[] = "SOFTWARE\\Korvo\\ZELK Access\\KELT";
const char kWarning[] = "Warning: Some program information could not be retrieved. Defaults will be used.";

class KeltRegistry : public KeltTest {
protected:
    void SetUp() override
    {
        KeltTest::SetUp();
        // Removes the store of an earlier test; a missing file is no error here.
        std::filesystem::remove(RegistryStorePath());
    }
    // Gives -1 for a key that can't be queried, which keeps a missing key apart from an empty one.
    int valueCount()
    {
        int n = -1;
        return RegQueryInfoOnKey(REGKEY_HKLM, kKey, nullptr, &n, nullptr, nullptr, nullptr) == 0 ? n : -1;
    }
    unsigned dword(const char *name)
    {
        unsigned v = 0xDEAD;
        EXPECT_EQ(RegReadULong(REGKEY_HKLM, kKey, name, &v, 0), 0) << name;
        return v;
    }
    void writeDword(const char *name, int v)
    {
        // A negative value is stored as its 32-bit two's complement: -50 becomes 4294967246. A
        // failed ASSERT ends only this helper, not the test that called it.
        ASSERT_EQ(RegWriteULong(REGKEY_HKLM, kKey, name, static_cast<unsigned>(v), 0), 0);
    }
    void writeText(const char *name, const std::string &v)
    {
        ASSERT_EQ(RegWriteString(REGKEY_HKLM, kKey, name, reinterpret_cast<const unsigned char *>(v.c_str())), 0);
    }
    // A whole key as this program writes it, with these process limits.
    void writeKey(int lower, int upper, int lower2, int upper2)
    {
        // Eight numbers here, four limits in tenths of a unit and two texts make up the fourteen
        // values. Only the first pair spells out its type; the braces after it take it over.
        for (auto [name, v] : {std::pair{"COM", 5}, {"LOGTF", 1}, {"CHRTT", 24}, {"HIST", 0}, {"SOUND", 1},
                               {"MAXIMIZE", 0}, {"PEN1COLOR", 0xFF0000}, {"PEN2COLOR", 0xFF}})
            writeDword(name, v);
        writeDword("PROCLOWER", lower);
        writeDword("PROCUPPER", upper);
        writeDword("PROCLOWER2", lower2);
        writeDword("PROCUPPER2", upper2);
        writeText("UNIT1", "mA");
        writeText("UNIT2", "bar");
    }
};

} // namespace

TEST_F(KeltRegistry, SaveWritesFourteenValuesInTenthsThatReadBack)
{
    kelt::keltMgr.procLower = 12.2f;
    // The float nearest to 12.7 lies just below it, so cutting off its tenfold could give 126
    // where rounding gives 127.
    kelt::keltMgr.procUpper = 12.7f;
    kelt::keltMgr.procLower2 = -10.5f;
    kelt::keltMgr.procUpper2 = 10.5f;
    const std::string unit29(29, 'z');
    kelt::SetUnitText(kelt::keltMgr.unit1, unit29.c_str());
    kelt::SetUnitText(kelt::keltMgr.unit2, "");
    comMgr.comPort = 7;
    comMgr.chartTime = 32;
    SaveStartUpParms();
    EXPECT_TRUE(popups.seen().empty());
    EXPECT_EQ(valueCount(), 14);
    EXPECT_EQ(dword("PROCLOWER"), 122u);
    EXPECT_EQ(dword("PROCUPPER"), 127u);  // not 126: the nearest tenth
    EXPECT_EQ(static_cast<int>(dword("PROCLOWER2")), -105);
    EXPECT_EQ(dword("PROCUPPER2"), 105u);
    EXPECT_EQ(dword("COM"), 7u);

    // Cleared, so that the limits checked below come from the registry and not from the record
    // just saved.
    kelt::keltMgr = kelt::KeltRecord{};
    comMgr.comPort = 0;
    GetStartUpParms();
    EXPECT_TRUE(popups.seen().empty());
    EXPECT_FLOAT_EQ(kelt::keltMgr.procLower, 12.2f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper, 12.7f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procLower2, -10.5f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper2, 10.5f);
    EXPECT_EQ(std::string(kelt::keltMgr.unit1.data()), unit29);
    EXPECT_STREQ(kelt::keltMgr.unit2.data(), "");
    EXPECT_EQ(comMgr.comPort.load(), 7);
    EXPECT_EQ(comMgr.chartTime, 32);
}

TEST_F(KeltRegistry, KeysOfAnotherCountGiveTheDefaults)
{
    // Missing; the eight values of the other programs; fifteen values.
    for (int extra : {-1, 0, 1}) {
        SCOPED_TRACE(extra);
        std::filesystem::remove(RegistryStorePath());
        popups.clear();
        if (extra == 0) {
            for (const char *name : kSettingsValueNames)
                writeDword(name, 3);
        } else if (extra == 1) {
            writeKey(0, 1000, 0, 1000);
            writeDword("EXTRA", 1);
        }
        kelt::keltMgr = kelt::KeltRecord{};
        // Neither 55 nor port 2 is in the fifteen-value key, which holds 1000 (100.0) and 5, so
        // finding them afterwards shows that nothing was taken from it.
        kelt::keltMgr.procUpper = 55.0f;
        comMgr.comPort = 2;
        GetStartUpParms();
        ASSERT_EQ(messages(), std::vector<std::string>{kWarning});
        EXPECT_EQ(countLines(HIST_WARN, "Some program information could not be retrieved. Defaults will be used."), 1);
        clearHist();
        EXPECT_EQ(comMgr.comPort.load(), 2);
        EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper, 55.0f);
    }
    // Saving keeps the value it does not know.
    SaveStartUpParms();
    // The store still holds the last pass's fifteen values: the save writes its fourteen and
    // leaves EXTRA.
    EXPECT_EQ(valueCount(), 15);
}

TEST_F(KeltRegistry, DamagedProcessRangeKeepsThatChannelsDefaults)
{
    // Channel 1 upper below lower + 0.5 (an edited key); channel 2 good.
    writeKey(100, 104, -50, 50);
    // Limits unlike those in the key: it holds 10.0 to 10.4 for channel 1, a span of 0.4 and so
    // too narrow, while channel 2's -5.0 to 5.0 is taken.
    kelt::keltMgr.procLower = 4.0f;
    kelt::keltMgr.procUpper = 20.0f;
    GetStartUpParms();
    EXPECT_EQ(messages(), std::vector<std::string>{kWarning});
    EXPECT_FLOAT_EQ(kelt::keltMgr.procLower, 4.0f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper, 20.0f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procLower2, -5.0f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper2, 5.0f);
    // The bad range costs only itself: units and port still come from the key.
    EXPECT_STREQ(kelt::keltMgr.unit1.data(), "mA");
    EXPECT_EQ(comMgr.comPort.load(), 5);
}

TEST_F(KeltRegistry, UnreadableValuesKeepTheirDefaultsSilently)
{
    // A full key first: replacing two of its values keeps the count at fourteen, so the reading
    // gets past the count check to the single values.
    writeKey(0, 1000, 0, 1000);
    // A unit text too long for its field, a limit stored as a text.
    ASSERT_EQ(RegWriteString(REGKEY_HKLM, kKey, "UNIT2",
                             reinterpret_cast<const unsigned char *>(std::string(30, 'q').c_str())),
              0);
    ASSERT_EQ(RegWriteString(REGKEY_HKLM, kKey, "PROCLOWER", reinterpret_cast<const unsigned char *>("10")), 0);
    kelt::keltMgr.procLower = 1.0f;
    kelt::SetUnitText(kelt::keltMgr.unit2, "%");
    GetStartUpParms();
    // Unlike a bad range, a value that can't be read brings no popup.
    EXPECT_TRUE(popups.seen().empty());
    EXPECT_FLOAT_EQ(kelt::keltMgr.procLower, 1.0f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper, 100.0f);
    EXPECT_STREQ(kelt::keltMgr.unit2.data(), "%");
    EXPECT_STREQ(kelt::keltMgr.unit1.data(), "mA");
}
