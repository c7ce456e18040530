#include "edition.h"

#include "../ui/zelkfosk_ids.h"
#include "callbacks.h"
#include "command_table.h"
#include "cycle.h"
#include "monitor.h"
#include "device_record.h"

#include <atomic>

namespace {
std::atomic<const Edition *> current{nullptr};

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
    return e ? *e : FoskEdition();
}

void UseEdition(const Edition &edition)
{
    RegisterCoreCallbacks();
    RegisterRecorderPanelIds(edition.panelFile);
    RegisterPanelIds(edition.panelFile, edition.ownPanelIds.data(), int(edition.ownPanelIds.size()));
    RegisterCallbacks(edition.callbacks);
    current.store(&edition, std::memory_order_release);
    LinkSetup(edition.link, LinkDevice{&comMgr.comPort, &comMgr.writeTimeout, &comMgr.rxWatchdog});
}
