// lumestart: starts the LUMETRA configurator's set-up program.
#include "main.h"

int main(int argc, char *argv[])
{
    return LumestartMain(LumestartLauncher(), argc, argv);
}
