#include "edition.h"

#include "../ui/zelkfosk_ids.h"
#include "../ui/zelkfosk_main_ids.h"
#include "command_table.h"
#include "cycle.h"
#include "monitor.h"
#include "device_record.h"
#include "startup.h"

#include <algorithm>
#include <iterator>

namespace {
const Edition *current = nullptr;

float recordHumidity(void) { return comMgr.humidity; }

// What the interface services read of a recorder program.
void handProgram(const Edition &e)
{
    Program program;
    program.programName = e.programName;
    program.panelFile = e.panelFile;
    program.about = e.about;
    if (program.about.panel <= 0) {
        // The about panel that the recorder programs share.
        program.about.panel = ABOUT;
        const int lines[6] = {ABOUT_NOTICE, ABOUT_TITLE, ABOUT_FIRMWARE, ABOUT_VERSION, ABOUT_COPYRIGHT, 0};
        std::copy(std::begin(lines), std::end(lines), program.about.lines);
        program.about.hidden[0] = ABOUT_SPARE;
    }
    program.helpFile = e.helpFile;
    program.startSound = e.startSound;
    program.brandedStartSound = e.brandedStartSound;
    program.banner = e.banner;
    program.waitPanel = &magicmsg__;
    program.waitText = MAGICMSG_TEXT;
    program.branded = &np;
    program.showHistory = &comMgr.showHistory;
    program.firmwareInfo = comMgr.firmwareInfo;
    program.humidity = recordHumidity;
    program.unitLabels[0] = PANEL_TEMP_UNIT;
    program.unitLabels[1] = PANEL_HUM_UNIT;
    program.quitRoutine = QuitRoutine;
    UseProgram(program);
}

Edition makeFosk()
{
    Edition e{};
    e.programName = "zelkfosk";
    e.panelFile = "zelkfosk.uir";
    e.registrySubKey = "SOFTWARE\\Korvo\\ZELK Access\\FOSK";
    e.defaultPassword = "bunlap";
    e.link.commands = FoskCommands;
    e.link.startChar = ';';
    e.link.watchdogReload = 40;
    e.link.processComCallback = ProcessComCallback;
    e.link.commLed = CommLed;
    e.about.notice = "Access software for temperature/humidity chart recorders";
    e.about.title = "TELMARIS\xAE ZELK-FOSK Access";  // texts are Latin-1 bytes
    e.about.brandedTitle = "ZELK-FOSK Access";
    e.about.version = VERSION;
    e.helpFile = "hdq4400_prgmr.hlp";
    return e;
}
} // namespace

const Edition &FoskEdition(void)
{
    static const Edition fosk = makeFosk();
    return fosk;
}

const Edition &CurrentEdition(void)
{
    return current ? *current : FoskEdition();
}

void UseEdition(const Edition &edition)
{
    current = &edition;
    LinkSetup(edition.link, LinkDevice{&comMgr.comPort, &comMgr.writeTimeout, &comMgr.rxWatchdog});
    handProgram(edition);
}

namespace {
// Until a main hands over its edition, the services see this program's.
[[maybe_unused]] const bool programHanded = (handProgram(FoskEdition()), true);
} // namespace
