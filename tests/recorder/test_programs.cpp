// Every recorder program's panel files: each constant resolves, and each
// callback the files name runs that program's function (its own where it
// has one, else the core's).
#include "test_edition.h"

#include "panels.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

struct Program {
    const char *name;
    const Edition &(*edition)();
};

void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

const Program programs[] = {
    {"zelkfosk", FoskEdition},
    {"testedition", testedition::TestEdition},
};

std::string uiDir() { return std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui"; }

// The callback names of a panel file and its parts ("<file>-<part>.ui").
std::set<std::string> callbackNames(const std::string &panelFile)
{
    const std::string base = panelFile.substr(0, panelFile.rfind('.'));
    std::set<std::string> names;
    const QRegularExpression re(R"(<property name="korvoCallback"[^>]*>\s*<string>([^<]+)</string>)");
    for (const auto &entry : std::filesystem::directory_iterator(uiDir())) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".ui" || (file != base + ".ui" && file.rfind(base + "-", 0) != 0))
            continue;
        QFile f(QString::fromStdString(entry.path().string()));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = re.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1).toStdString());
    }
    return names;
}

class ProgramPanels : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        setenv("KORVO_UI_DIR", uiDir().c_str(), 1);
        UseEdition(GetParam().edition());
    }
    void TearDown() override { UseEdition(FoskEdition()); }
};

TEST_P(ProgramPanels, EveryConstantResolves)
{
    std::string missing;
    EXPECT_EQ(CheckPanelIds(GetParam().edition().panelFile, &missing), 0) << missing;
}

TEST_P(ProgramPanels, EveryCallbackNameRunsTheProgramsFunction)
{
    const Edition &e = GetParam().edition();
    const std::set<std::string> names = callbackNames(e.panelFile);
    ASSERT_FALSE(names.empty());
    for (const std::string &name : names) {
        const char *n = name.c_str();
        EXPECT_TRUE(FindCtrlCallback(n) || FindPanelCallback(n) || FindMenuCallback(n)) << name;
    }
    for (const NamedCallback &own : e.callbacks) {
        SCOPED_TRACE(own.name);
        EXPECT_TRUE(names.count(own.name));
        if (own.ctrl) {
            EXPECT_EQ(FindCtrlCallback(own.name), own.ctrl);
        }
        if (own.panel) {
            EXPECT_EQ(FindPanelCallback(own.name), own.panel);
        }
        if (own.menu) {
            EXPECT_EQ(FindMenuCallback(own.name), own.menu);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramPanels, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program> &i) { return std::string(i.param.name); });

} // namespace
