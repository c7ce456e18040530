#include "edition.h"

#include "../ui/recorder_ids.h"
#include "../ui/recorder_main_ids.h"
#include "../ui/zelkfosk_ids.h"
#include "callbacks.h"
#include "command_table.h"
#include "cycle.h"
#include "monitor.h"
#include "device_record.h"
#include "identify.h"
#include "startup.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {
std::atomic<const Edition *> current{nullptr};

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
    // The channel 2 reading is a service's entry (GetHumidity): the
    // program's own accessor or the core's.
    program.humidity = EditionOr<&EditionFunctions::Reading2>();
    program.unitLabels[0] = PANEL_TEMP_UNIT;
    program.unitLabels[1] = PANEL_HUM_UNIT;
    program.quitRoutine = QuitRoutine;
    UseProgram(program);
}

Edition makeFosk()
{
    // Channel 1: temperature (tenths, in the recorder's unit); channel 2: relative humidity.
    Edition e{};
    e.programName = "zelkfosk";
    e.panelFile = "zelkfosk.uir";
    e.registrySubKey = "SOFTWARE\\Korvo\\ZELK Access\\FOSK";
    e.defaultPassword = "bunlap";
    e.link.commands = FoskCommands;
    e.link.startChar = ';';
    e.link.watchdogReload = 40;
    e.about.notice = "Access software for temperature/humidity chart recorders";
    e.about.title = "TELMARIS\xAE ZELK-FOSK Access";  // texts are Latin-1 bytes
    e.about.brandedTitle = "ZELK-FOSK Access";
    e.about.version = VERSION;
    e.helpFile = "hdq4400_prgmr.hlp";
    e.ownPanelIds = FoskOwnIds;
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
    const Edition *e = current.load(std::memory_order_acquire);
    if (!e) {
        // A core path ran before the program handed over its description.
        std::fputs("no program description\n", stderr);
        std::abort();
    }
    return *e;
}

void UseEdition(const Edition &edition)
{
    RegisterCoreCallbacks();
    RegisterRecorderPanelIds(edition.panelFile);
    RegisterPanelIds(edition.panelFile, edition.ownPanelIds.data(), int(edition.ownPanelIds.size()));
    current.store(&edition, std::memory_order_release);
    // The receive callback's hooks are the entries, which run the program's
    // reply handler or the core's.
    LinkProfile link = edition.link;
    link.processComCallback = ::ProcessComCallback;
    link.commLed = ::CommLed;
    LinkSetup(link, LinkDevice{&comMgr.comPort, &comMgr.writeTimeout, &comMgr.rxWatchdog});
    handProgram(edition);
    // Last, so that the program's own callbacks win over the core's and the
    // interface services' of the same name.
    RegisterCallbacks(edition.functions.callbacks);
}
