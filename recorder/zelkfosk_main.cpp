// zelkfosk: access program for the temperature/humidity chart recorders.
#include "edition.h"
#include "startup.h"

int main(int argc, char **argv)
{
    return RecorderMain(FoskEdition(), argc, argv);
}
