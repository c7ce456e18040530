// zelksibo: access program for the pH chart recorders.
#include "sibo.h"

#include "chartlog.h"
#include "startup.h"

int main(int argc, char **argv)
{
    UseEdition(sibo::SiboEdition());
    SetChartLogHooks({sibo::SaveChart, sibo::CloseChartLog});
    return RecorderMain(argc, argv);
}
