// The memory download of the programs that keep their windows alive during a
// dump: a call handed to the interface thread once the recorder has received
// "md" runs while the dump still comes in, not only once it has been read.
#pragma once

#include "interface.h"
#include "memory.h"
#include "popup_script.h"
#include "pump.h"
#include "recorders.h"
#include "unitsim.h"
#include "wait_texts.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct DumpWithACall {
    std::string file;             // the dump file as the download left it
    bool ran = false;             // the posted call ran
    std::uintmax_t sizeSeen = 0;  // the file's size when it ran
    std::vector<std::string> waitTexts;  // the wait message's texts, in order
    int beeps = 0;                // beeps during the download
};

// What the wait message of these programs' download shows, in order, and
// they do not beep at the end.
inline const std::vector<std::string> LIVE_DOWNLOAD_WAIT_TEXTS = {
    "Reading memory...", "Downloading recorder memory...", "Memory download complete!"};

// Downloads `dump` (ten lines or so, sent a line each 0.05 s) from the
// service page `page` into a new file at `path`; a call is posted to the
// interface thread as soon as the recorder has received "md".
inline DumpWithACall DownloadWithACallPostedAtMd(unitsim::SimUnit &sim, PopupScript &popups, int page,
                                                 const std::string &dump, const std::string &path)
{
    namespace fs = std::filesystem;
    static_cast<unitsim::Recorder &>(sim.model()).setDumpText(dump);
    fs::remove(path);
    popups.push(VAL_NEW_FILE_SELECTED, path);
    popups.push(1);
    auto seen = std::make_shared<DumpWithACall>();  // interface thread only
    std::thread poster([&sim, seen, path] {
        if (sim.waitForCommand("md", 10))
            PostToInterfaceThread([seen, path] {
                std::error_code ec;
                seen->sizeSeen = fs::file_size(path, ec);
                seen->ran = true;
            });
    });
    std::vector<std::string> waitTexts;
    const int beeps = BeepCount();
    {
        const WaitTextLog log;
        Download(page, 0, EVENT_COMMIT, nullptr, 0, 0);
        waitTexts = log.texts();
    }
    poster.join();
    PumpUntil([&] { return seen->ran; }, 2.0);
    std::ifstream in(path, std::ios::binary);
    seen->file.assign(std::istreambuf_iterator<char>(in), {});
    seen->waitTexts = waitTexts;
    seen->beeps = BeepCount() - beeps;
    return *seen;
}
