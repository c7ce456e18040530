// zelkkelt: access program for the process-signal chart recorders.
#include "kelt.h"
#include "startup.h"

int main(int argc, char **argv)
{
    UseEdition(kelt::KeltEdition());
    return RecorderMain(argc, argv);
}
