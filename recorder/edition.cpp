#include "edition.h"

#include "command_table.h"
#include "cycle.h"
#include "monitor.h"
#include "device_record.h"

namespace {
const Edition *current = nullptr;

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
}
