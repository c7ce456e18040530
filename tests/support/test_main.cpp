// Test entry: every test process gets a working folder and an
// XDG_CONFIG_HOME of its own, and the interface thread runs Qt offscreen.
#include <gtest/gtest.h>

#include "interface.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvo-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return 2;
    std::filesystem::path work(tmpl);
    std::filesystem::create_directories(work / "config");
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("KORVO_TEST_SOURCE_DIR", KORVO_SOURCE_DIR, 0);
    setenv("KORVO_TEST_BINARY_DIR", KORVO_BINARY_DIR, 0);
    if (chdir(work.c_str()) != 0)
        return 2;
    if (!InitCVIRTEEx(0, argv, 0))
        return 2;
    int rc = RUN_ALL_TESTS();
    CloseCVIRTE();
    std::error_code ec;
    if (!std::getenv("KORVO_KEEP_TEST_DIR"))
        std::filesystem::remove_all(work, ec);
    return rc;
}
