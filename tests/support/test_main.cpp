// Test entry: the interface thread runs Qt offscreen, and every test gets a
// working folder and an XDG_CONFIG_HOME (so a registry store) of its own,
// made fresh before the test and removed after it, with the environment it
// found put back, so that a test binary passes run whole, in any order.
#include <gtest/gtest.h>

#include "interface.h"
#include "sound.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

extern char **environ;

namespace {

std::map<std::string, std::string> environment()
{
    std::map<std::string, std::string> env;
    for (char **e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return env;
}

class FreshFolderPerTest : public ::testing::EmptyTestEventListener {
public:
    FreshFolderPerTest(std::filesystem::path root, char **argv) : root_(std::move(root)), argv_(argv) {}

    void OnTestStart(const ::testing::TestInfo &) override
    {
        env_ = environment();
        std::string tmpl = (root_ / "test-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "config");
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        if (chdir(dir_.c_str()) != 0)
            std::abort();
        // The run-time is started afresh for each test (a program run whole
        // closes it as it ends) and closed after it, with the panels left.
        if (!InitCVIRTEEx(0, argv_, 0))
            std::abort();
        ClearSoundCallLog();
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        CloseCVIRTE();
        if (chdir(root_.c_str()) != 0)
            std::abort();
        const auto now = environment();
        for (const auto &[name, value] : now)
            if (!env_.count(name))
                unsetenv(name.c_str());
        for (const auto &[name, value] : env_) {
            auto it = now.find(name);
            if (it == now.end() || it->second != value)
                setenv(name.c_str(), value.c_str(), 1);
        }
        removeAll(dir_);
    }

    static void removeAll(const std::filesystem::path &dir)
    {
        if (std::getenv("KORVO_KEEP_TEST_DIR"))
            return;
        // A test may leave a folder without write or search rights behind.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
    }

private:
    std::filesystem::path root_;
    char **argv_;
    std::filesystem::path dir_;
    std::map<std::string, std::string> env_;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvo-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return 2;
    const std::filesystem::path root(tmpl);
    // What runs outside a test has the process's own folder and store.
    std::filesystem::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("KORVO_TEST_SOURCE_DIR", KORVO_SOURCE_DIR, 0);
    setenv("KORVO_TEST_BINARY_DIR", KORVO_BINARY_DIR, 0);
    if (chdir(root.c_str()) != 0)
        return 2;
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderPerTest(root, argv));
    int rc = RUN_ALL_TESTS();
    FreshFolderPerTest::removeAll(root);
    return rc;
}
