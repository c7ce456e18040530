// zelkkelt: access program for the process-signal chart recorders.
#include "kelt.h"
#include "startup.h"

int main(int argc, char **argv)
{
    return RecorderMain(kelt::KeltEdition(), argc, argv);
}
