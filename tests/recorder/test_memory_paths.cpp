// The memory download's file dialog giving a path longer than a path may
// be: told, and nothing sent to the recorder, no file made.
#include "service_fixture.h"

#include "memory.h"

#include <filesystem>

namespace fs = std::filesystem;

class MemoryDumpPath : public ServicePageTest {};

TEST_F(MemoryDumpPath, PathTooLongIsToldAndNothingIsDone)
{
    const fs::path folder = fs::absolute("dumps");
    fs::create_directories(folder);
    const size_t room = MAX_PATHNAME_LEN - 1 - folder.string().size() - 1;
    ASSERT_LT(room, 256u) << "the test folder's path is too short for this test";
    const std::string tooLong = (folder / (std::string(room - 3, 'g') + ".txt")).string();
    ASSERT_EQ(tooLong.size(), 260u);

    sim.clearReceived();
    popups.push(VAL_NEW_FILE_SELECTED, tooLong);
    press(Download);

    EXPECT_EQ(popupTexts(), (std::vector<std::string>{
                                "file:Save Memory Dump:",
                                "message:Error:The path chosen for the memory dump is longer than 259 "
                                "characters, or is a folder. Memory download aborted."}));
    ASSERT_EQ(histLines().size(), 1u);
    EXPECT_EQ(histLines()[0].first, HIST_ERR);
    EXPECT_TRUE(sim.commands().empty());
    EXPECT_TRUE(fs::is_empty(folder));
}
