// The configurator's description replaces what it names: each of its
// callback rows is what the name finds once it is current, and not the
// interface services' function of that name.
#include "entry_checks.h"
#include "program.h"
#include "startup.h"

#include <gtest/gtest.h>

TEST(LumetraDescription, EveryCallbackRowReplacesTheServicesOwn)
{
    Program withoutRows = LumetraProgram();
    withoutRows.callbacks = {};
    ASSERT_FALSE(LumetraProgram().callbacks.empty());
    entrycheck::ExpectCallbacksReplaced(
        LumetraProgram().callbacks, [&] { UseLumetra(withoutRows); }, [] { UseLumetra(LumetraProgram()); });
}
