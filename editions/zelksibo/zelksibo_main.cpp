// zelksibo: access program for the pH chart recorders.
#include "sibo.h"

#include "chartlog.h"
#include "startup.h"

int main(int argc, char **argv)
{
    SetChartLogHooks({sibo::SaveChart, sibo::CloseChartLog});
    return RecorderMain(sibo::SiboEdition(), argc, argv);
}
