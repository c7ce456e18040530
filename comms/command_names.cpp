/*
 * Looks the mnemonic up in the current profile's table at each call, so one name serves under
 * differing numberings.
 */
#include "command_names.h"

#include "comms.h"

#include <cstring>

namespace {
const CommandRow *rowOf(const char *mnemonic)
{
    if (!mnemonic)
        return nullptr;
    for (const CommandRow &r : CurrentLinkProfile().commands)
        if (r.mnemonic && std::strcmp(r.mnemonic, mnemonic) == 0)
            return &r;
    return nullptr;
}
} // namespace

int CommandCode(const char *mnemonic)
{
    // "ma" gives 6 under FoskCommands, 4 under KeltCommands.
    const CommandRow *r = rowOf(mnemonic);
    return r ? r->code : 0;
}

int SendCommand(const char *mnemonic, float value)
{
    const CommandRow *r = rowOf(mnemonic);
    return r ? SendMsg(r->code, value) : 0;
}
