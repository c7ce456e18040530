// zelkmarn: access program for the dual-thermocouple chart recorders.
#include "marn.h"
#include "startup.h"

int main(int argc, char **argv)
{
    return RecorderMain(marn::MarnEdition(), argc, argv);
}
