/*
 * Builds the link profiles by value from one common base; the pH and configurator links then lay
 * the reporting functions over it. The main-module callbacks stay null here, for the program's
 * start-up to fill.
 */
#include "link_profiles.h"

#include "command_table.h"
#include "reporting_link.h"

namespace {
LinkProfile recorderLink(std::span<const CommandRow> commands)
{
    LinkProfile p;
    p.commands = commands;
    p.startChar = ';';
    p.watchdogReload = EDITION_WATCHDOG_RELOAD;
    return p;
}
} // namespace

LinkProfile KeltLinkProfile(void) { return recorderLink(KeltCommands); }

LinkProfile MarnLinkProfile(void) { return recorderLink(MarnCommands); }

LinkProfile SiboLinkProfile(void)
{
    LinkProfile p = recorderLink(SiboCommands);
    UseReportingLink(p);
    return p;
}

LinkProfile LumetraLinkProfile(void)
{
    LinkProfile p = recorderLink(LumetraCommands);
    p.startChar = '%';
    UseReportingLink(p);
    return p;
}
