// A temporary drive root for the launcher, with stand-in set-up programs
// written into its lumetra folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

class DriveRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int count = 0;
        root = fs::current_path() / ("drive" + std::to_string(++count));
        fs::create_directories(root);
        setenv("KORVO_DRIVE_ROOT", root.c_str(), 1);
    }
    void TearDown() override { unsetenv("KORVO_DRIVE_ROOT"); }

public:  // for the case tables of the tests

    fs::path setupFile() const { return root / "lumetra" / "setup.exe"; }

    // Writes the set-up program with the given text and permissions.
    void writeSetup(const std::string &text, fs::perms perms = fs::perms::owner_all)
    {
        fs::create_directories(root / "lumetra");
        std::ofstream(setupFile()) << text;
        fs::permissions(setupFile(), perms);
    }

    // A stand-in that notes it ran, then runs until the file "release"
    // appears beside it and ends with code 3.
    void writeWaitingSetup()
    {
        std::string dir = (root / "lumetra").string();
        writeSetup("#!/bin/sh\n"
                   "echo \"$0\" > '" + dir + "/ran'\n"
                   "while [ ! -e '" + dir + "/release' ]; do sleep 0.05; done\n"
                   "exit 3\n");
    }
    bool ran() const { return fs::exists(root / "lumetra" / "ran"); }
    void release() const { std::ofstream(root / "lumetra" / "release") << "go\n"; }

    fs::path root;
};
