// Start-up: the program's defaults, the end of showing the main window, the
// service password's effect, and the settings kept in the registry.
#include "kelt.h"

#include "charts.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "histbuf.h"
#include "identify.h"
#include "locks.h"
#include "panels.h"
#include "registry.h"
#include "settings.h"
#include "startup.h"
#include "stripchart.h"

#include "../../ui/zelkkelt_ids.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace kelt {

namespace {

void readFloat(int panel, int control, float &field)
{
    if (panel > 0)
        GetCtrlVal(panel, control, &field);
}

void readUnit(int control, std::array<char, UNIT_TEXT_MAX + 1> &field)
{
    if (genTab <= 0)
        return;
    char text[UNIT_TEXT_MAX + 1] = {};
    if (GetCtrlValString(genTab, control, text, sizeof text) == 0)
        SetUnitText(field, text);
}

} // namespace

void copySettingDefaults(void)
{
    core::copySettingDefaults();
    // The chart page's box is the zoom box here; the core's chart
    // scaling around the readings never runs in this program.
    keltMgr.zoom = comMgr.autoScale;
    comMgr.autoScale = 0;
    comMgr.cal33 = comMgr.cal75 = 0;
    readFloat(scaleTab, SCALETAB_PROCUPPER1, keltMgr.procUpper);
    readFloat(scaleTab, SCALETAB_PROCLOWER1, keltMgr.procLower);
    readFloat(scaleTab, SCALETAB_PROCUPPER2, keltMgr.procUpper2);
    readFloat(scaleTab, SCALETAB_PROCLOWER2, keltMgr.procLower2);
    readUnit(GENTAB_UNIT1, keltMgr.unit1);
    readUnit(GENTAB_UNIT2, keltMgr.unit2);
}

void ShowProcessRanges(void)
{
    {
        CmtLockGuard lock(lockHandle);
        comMgr.chartMin = keltMgr.procLower;
        comMgr.chartMax = keltMgr.procUpper;
        comMgr.chartMin2 = keltMgr.procLower2;
        comMgr.chartMax2 = keltMgr.procUpper2;
    }
    SetAxisScalingMode(mainPanel, PANEL_CHART1, VAL_LEFT_YAXIS, VAL_MANUAL, keltMgr.procLower, keltMgr.procUpper);
    SetAxisScalingMode(mainPanel, PANEL_CHART2, VAL_LEFT_YAXIS, VAL_MANUAL, keltMgr.procLower2, keltMgr.procUpper2);
    if (chartTab > 0) {
        SetCtrlAttribute(chartTab, CHARTTAB_MIN1, ATTR_MIN_VALUE, static_cast<double>(keltMgr.procLower));
        SetCtrlAttribute(chartTab, CHARTTAB_MAX1, ATTR_MAX_VALUE, static_cast<double>(keltMgr.procUpper));
        SetCtrlAttribute(chartTab, CHARTTAB_MIN2, ATTR_MIN_VALUE, static_cast<double>(keltMgr.procLower2));
        SetCtrlAttribute(chartTab, CHARTTAB_MAX2, ATTR_MAX_VALUE, static_cast<double>(keltMgr.procUpper2));
    }
}

void ShowProgramPanels(void)
{
    if (!core::ShowPanelsAndOpenPort())
        return;  // the charts keep the ranges of the panel definitions
    if (::FindUnit())
        ::QueryUnit();
    ShowProcessRanges();
}

void PasswordAccepted(void)
{
    SetMenuBarAttribute(GetPanelMenuBar(mainPanel), MENUBAR_SERVICE_PASSWORD, ATTR_DIMMED, 1);
}

// ---- Registry: the eight common values, the process limits in tenths and
// the two unit texts ----------------------------------------------------------

namespace {

struct Limit {
    const char *name;
    float KeltRecord::*field;
};
// In the key's order, after the eight common values.
constexpr Limit kLimits[] = {
    {"PROCLOWER", &KeltRecord::procLower},
    {"PROCUPPER", &KeltRecord::procUpper},
    {"PROCLOWER2", &KeltRecord::procLower2},
    {"PROCUPPER2", &KeltRecord::procUpper2},
};
struct Unit {
    const char *name;
    std::array<char, UNIT_TEXT_MAX + 1> KeltRecord::*field;
};
constexpr Unit kUnits[] = {{"UNIT1", &KeltRecord::unit1}, {"UNIT2", &KeltRecord::unit2}};

const char *subKey() { return CurrentEdition().registrySubKey; }

} // namespace

bool TakeKeyValues(KeltRecord &record, const std::array<std::optional<std::int32_t>, 4> &tenths,
                   const std::array<std::optional<std::string_view>, 2> &units)
{
    KeltRecord read = record;
    for (size_t i = 0; i < std::size(kLimits); ++i)
        if (tenths[i])
            read.*kLimits[i].field = static_cast<float>(*tenths[i]) / 10.0f;
    for (size_t i = 0; i < std::size(kUnits); ++i)
        if (units[i] && units[i]->size() <= UNIT_TEXT_MAX && units[i]->find('\0') == std::string_view::npos)
            SetUnitText(read.*kUnits[i].field, std::string(*units[i]).c_str());
    // A process range that is no range (a damaged or edited key) keeps the
    // program's defaults for that channel.
    bool damaged = false;
    if (!RangeGood(read.procLower, read.procUpper)) {
        read.procLower = record.procLower;
        read.procUpper = record.procUpper;
        damaged = true;
    }
    if (!RangeGood(read.procLower2, read.procUpper2)) {
        read.procLower2 = record.procLower2;
        read.procUpper2 = record.procUpper2;
        damaged = true;
    }
    record = read;
    return !damaged;
}

void GetStartUpParms(void)
{
    if (!core::SettingsKeyWhole())
        return;
    core::ReadSettingsValues();
    std::array<std::optional<std::int32_t>, 4> tenths;
    for (size_t i = 0; i < std::size(kLimits); ++i) {
        unsigned int v = 0;
        if (RegReadULong(REGKEY_HKLM, subKey(), kLimits[i].name, &v, 0) == 0)
            tenths[i] = static_cast<std::int32_t>(v);
    }
    std::array<std::array<unsigned char, UNIT_TEXT_MAX + 1>, 2> texts{};
    std::array<std::optional<std::string_view>, 2> units;
    for (size_t i = 0; i < std::size(kUnits); ++i)
        if (RegReadString(REGKEY_HKLM, subKey(), kUnits[i].name, texts[i].data(), texts[i].size(), nullptr) == 0) {
            const char *text = reinterpret_cast<const char *>(texts[i].data());
            units[i] = std::string_view(text, strnlen(text, texts[i].size()));
        }
    if (!TakeKeyValues(keltMgr, tenths, units))
        MyMessageBox("Warning", "Some program information could not be retrieved. Defaults will be used.",
                     1, HIST_WARN);
}

void SaveStartUpParms(void)
{
    bool ok = core::WriteSettingsValues();
    for (const Limit &l : kLimits)
        ok = RegWriteULong(REGKEY_HKLM, subKey(), l.name,
                           static_cast<unsigned int>(Tenths(keltMgr.*l.field)), 0) == 0 && ok;
    for (const Unit &u : kUnits)
        ok = RegWriteString(REGKEY_HKLM, subKey(), u.name,
                            reinterpret_cast<const unsigned char *>((keltMgr.*u.field).data())) == 0 && ok;
    if (!ok)
        core::SettingsNotSaved();
}

} // namespace kelt
