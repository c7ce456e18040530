// zelksibo: access program for the pH chart recorders.
#include "sibo.h"

#include "startup.h"

int main(int argc, char **argv)
{
    return RecorderMain(sibo::SiboEdition(), argc, argv);
}
