// lumetra: configurator of the wireless transmitters and receivers.
#include "startup.h"

int main(int argc, char **argv)
{
    return LumetraMain(LumetraProgram(), argc, argv);
}
