// The chart log kept in the temporary file "localfile.txt" of the working
// directory: its first 300 bytes are left for the report header that a
// program's save step writes over them when the run's log is kept.
#include "chartlog.h"

#include "device_record.h"
#include "dialogs.h"
#include "fileio.h"
#include "histbuf.h"
#include "utility.h"

#include <cstdio>

void OpenReservedTempLog(void)
{
    if (!comMgr.logToFile)
        return;
    tfp = OpenFile(TEMP_LOG_FILE, VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII);
    if (tfp <= 0) {
        char text[256];
        std::snprintf(text, sizeof text, "%s. Chart data logging will not be possible.",
                      GetFmtIOErrorString(GetFmtIOError()));
        MyMessageBox("Error", text, 1, HIST_ERR);
        return;
    }
    // The reserve is the log's first block: a data line cut short later is
    // written again after it, never inside it.
    StartChartLogAfter(TEMP_LOG_HEADER_BYTES, "", 1);
}

void DeleteTempLog(void)
{
    ::ResetDataToFile();
    DeleteFile(TEMP_LOG_FILE);
}
