// zelkfosk: access program for the temperature/humidity chart recorders.
#include "edition.h"
#include "startup.h"

int main(int argc, char **argv)
{
    UseEdition(FoskEdition());
    return RecorderMain(argc, argv);
}
