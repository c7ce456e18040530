/*
 * Drives the panel calls as a program would and checks the outcome from two sides: return codes
 * and attributes, and the Qt widgets behind them. The PanelFiles tests first point KORVO_UI_DIR at
 * a folder, then register an id table under a .uir name, then load or check the panel by that
 * name. The UiTest tests start from the fixture's panel and its recorder rec(); input sent through
 * SimulateUserEvent or TriggerMenu shows as a record when delivered and as UIE_INPUT_BLOCKED when
 * refused. Handles are positive and failures negative, hence the comparisons with 0.
 */
#include "ui_fixture.h"

#include "paint_counter.h"
#include "popups.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>

TEST(PanelFiles, EveryConstantResolves)
{
    // KORVO_TEST_SOURCE_DIR has to be set before the tests run: getenv gives a null pointer for an
    // unset variable, and a std::string must not be built from one.
    std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/tests/runtime/data";
    setenv("KORVO_UI_DIR", dir.c_str(), 1);
    std::string missing;
    // The table goes by the .uir name while the file read from the folder is testpanel.ui.
    // CheckPanelIds then returns the number of entries without an object and puts their names into
    // the string, which is why the string is printed when the count is not 0.
    RegisterPanelIds("testpanel.uir", TestPanelIds, int(std::size(TestPanelIds)));
    EXPECT_EQ(CheckPanelIds("testpanel.uir", &missing), 0) << missing;

    // A constant without its object is found out.
    static const PanelIdEntry bad[] = {{PANEL, 0, "PANEL"}, {PANEL_GO, PANEL, "PANEL_GONE"},
                                       {9, 77, "ORPHAN"}};
    // The first entry matches an object of the file. PANEL_GONE pairs a good id with a name the
    // file lacks, and ORPHAN sits under a parent 77, so two of the three must be reported. The
    // table is registered without an extension and checked as "badpanel.uir": both spellings have
    // to lead to the same table.
    RegisterPanelIds("badpanel", bad, 3);
    std::filesystem::path copy = std::filesystem::current_path() / "ui";
    std::filesystem::create_directories(copy);
    // The copy gets the table's name, so the lookup for badpanel finds a file whose contents are
    // those of testpanel. Without an overwrite option copy_file throws when the target exists, so
    // the working folder must not hold a copy from an earlier run.
    std::filesystem::copy_file(dir + "/testpanel.ui", copy / "badpanel.ui");
    setenv("KORVO_UI_DIR", copy.c_str(), 1);
    missing.clear();
    EXPECT_EQ(CheckPanelIds("badpanel.uir", &missing), 2);
    // The names come in table order, joined by one space.
    EXPECT_EQ(missing, "PANEL_GONE ORPHAN");
}

// Takes loading through its failures one at a time, with the rest of the request valid, so that
// each result code can have one cause. It ends with a load that works and a handle discarded
// twice.
TEST(PanelFiles, LoadFailuresGiveNegativeResults)
{
    std::filesystem::path dir = std::filesystem::current_path() / "ui";
    std::filesystem::create_directories(dir);
    // The text breaks off inside a tag: the file is found but cannot be parsed, which separates
    // UIE_BAD_FILE from UIE_FILE_NOT_FOUND. The temporary stream is destroyed at the end of the
    // statement, so the file is written and closed before LoadPanel reads it.
    std::ofstream(dir / "broken.ui") << "<?xml version=\"1.0\"?><ui version=\"4.0\"><widget class=";
    std::filesystem::copy_file(std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) +
                                   "/tests/runtime/data/testpanel.ui",
                               dir / "testpanel.ui");
    setenv("KORVO_UI_DIR", dir.c_str(), 1);
    RegisterPanelIds("testpanel.uir", TestPanelIds, int(std::size(TestPanelIds)));
    static const PanelIdEntry one[] = {{1, 0, "PANEL"}};
    RegisterPanelIds("broken.uir", one, 1);
    // absent.uir has a table but no file, while unknown.uir in the cases below has neither. The
    // second must give UIE_NO_ID_TABLE, so a missing table is reported ahead of a missing file.
    RegisterPanelIds("absent.uir", one, 1);
    struct Case {
        const char *file;
        int id;
        int expect;
    } cases[] = {
        {"absent.uir", 1, UIE_FILE_NOT_FOUND},
        {"broken.uir", 1, UIE_BAD_FILE},
        {"testpanel.uir", 99, UIE_NO_SUCH_PANEL},
        {"unknown.uir", 1, UIE_NO_ID_TABLE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoadPanel(0, c.file, c.id), c.expect) << c.file;
    // CHILD is a valid id of a valid file here, which leaves the parent handle 12345 as the one
    // thing wrong.
    EXPECT_EQ(LoadPanel(12345, "testpanel.uir", CHILD), UIE_INVALID_PANEL);
    // The copy beside the program's other files loads.
    int h = LoadPanel(0, "testpanel.uir", POPUP);
    EXPECT_GT(h, 0);
    EXPECT_EQ(DiscardPanel(h), 0);
    // A discarded handle is dead: using it again is an error code, not a second deletion.
    EXPECT_EQ(DiscardPanel(h), UIE_INVALID_PANEL);
}

// A panel file holds Qt's widgets and ours only: loading it maps no designer
// plugin (the Qt Quick one would bring Qt Quick and QML into the program)
// and leaves the library paths as they were.
TEST(PanelFiles, LoadingMapsNoDesignerPlugin)
{
    std::filesystem::path dir = std::filesystem::current_path() / "ui";
    std::filesystem::create_directories(dir);
    // Overwriting is allowed here, unlike in the tests above, so a copy already in the folder does
    // no harm.
    std::filesystem::copy_file(std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) +
                                   "/tests/runtime/data/testpanel.ui",
                               dir / "testpanel.ui", std::filesystem::copy_options::overwrite_existing);
    setenv("KORVO_UI_DIR", dir.c_str(), 1);
    RegisterPanelIds("testpanel.uir", TestPanelIds, int(std::size(TestPanelIds)));
    // Taken before the load, since the paths serve twice: to show that loading left them alone,
    // and as the folders whose designer subfolder is searched for below.
    const QStringList paths = QCoreApplication::libraryPaths();
    const int h = LoadPanel(0, "testpanel.uir", PANEL);
    ASSERT_GT(h, 0);
    EXPECT_EQ(QCoreApplication::libraryPaths(), paths);
    // Linux lists the files mapped into the process here, shared libraries included. A plugin
    // opened during the load would appear with its full path, so each line is searched for each
    // library path followed by /designer/.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const QString &p : paths)
            EXPECT_EQ(line.find((p + "/designer/").toStdString()), std::string::npos) << line;
    EXPECT_EQ(DiscardPanel(h), 0);
}

TEST_F(UiTest, PanelAttributes)
{
    char name[64] = {};
    ASSERT_EQ(GetPanelAttribute(panel, ATTR_CONSTANT_NAME, name), 0);
    EXPECT_STREQ(name, "PANEL");
    char title[64] = {};
    GetPanelAttribute(panel, ATTR_TITLE, title);
    EXPECT_STREQ(title, "Test Panel");

    SetPanelAttribute(panel, ATTR_TITLE, "LUMETRA Configurator - [Receiver]");
    SetPanelPos(panel, 35, 35);
    // Title, position and width are set while the panel has not been displayed by this test yet;
    // the checks after DisplayPanel show that displaying keeps them.
    SetPanelAttribute(panel, ATTR_WIDTH, 640);
    DisplayPanel(panel);
    QWidget *w = PanelWidget(panel);
    EXPECT_EQ(w->windowTitle(), "LUMETRA Configurator - [Receiver]");
    EXPECT_EQ(w->width(), 640);
    int top = 0, left = 0, width = 0, visible = 0;
    GetPanelAttribute(panel, ATTR_TOP, &top);
    GetPanelAttribute(panel, ATTR_LEFT, &left);
    GetPanelAttribute(panel, ATTR_WIDTH, &width);
    GetPanelAttribute(panel, ATTR_VISIBLE, &visible);
    EXPECT_EQ(top, 35);
    EXPECT_EQ(left, 35);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(w->isVisible());
    HidePanel(panel);
    EXPECT_FALSE(w->isVisible());
    // An attribute number the panel does not know is refused with a code of its own.
    EXPECT_EQ(SetPanelAttribute(panel, 9999, 1), UIE_INVALID_ATTRIBUTE);
}

TEST_F(UiTest, ChildPanelIsAnOverlayPaintedBeforeTheCallReturns)
{
    DisplayPanel(panel);
    // Lets the main panel finish its own showing and painting first, so that the paints counted
    // below come from the child's popup call.
    PumpFor(0.05);
    int child = LoadPanel(panel, "testpanel.uir", CHILD);
    ASSERT_GT(child, 0);
    QWidget *w = PanelWidget(child);
    EXPECT_EQ(w->parentWidget(), PanelWidget(panel));
    EXPECT_FALSE(w->isWindow());
    PaintCounter counter;
    // The filter has to be in place before InstallPopup: the paint is expected inside that call
    // and would be missed afterwards.
    w->installEventFilter(&counter);
    SetCtrlVal(child, CHILD_TEXT, "Sending parameters...");
    ASSERT_EQ(InstallPopup(child), 0);
    // No events processed since: the paint happened inside the call.
    EXPECT_TRUE(w->isVisible());
    EXPECT_GT(counter.paints, 0);
    // Input to the main panel stops while the wait message is up.
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_GO, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    // Hiding is enough to end the popup. The same commit that was refused above goes through
    // without a RemovePopup.
    HidePanel(child);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_GO, EVENT_COMMIT, 0, 0), 0);
    w->removeEventFilter(&counter);
}

namespace {
// Discards the panel from within the commit of its own button, so the panel goes away while the
// event is still being delivered. Other events leave it alone.
int discardOnCommit(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        DiscardPanel(panel);
    return 0;
}
} // namespace

// Stacks a popup on the panel and a child wait message on the popup, then takes them off again. At
// each level the panel below must refuse input and take it again once the upper one is gone.
TEST_F(UiTest, InstallPopupStacksAndReturnsAtOnce)
{
    DisplayPanel(panel);
    int popup = LoadPanel(0, "testpanel.uir", POPUP);
    int wait = LoadPanel(panel, "testpanel.uir", CHILD);
    ASSERT_GT(popup, 0);
    ASSERT_GT(wait, 0);
    ASSERT_EQ(InstallPopup(popup), 0);
    // A QPointer turns null when its widget is destroyed, which lets the end of the test tell a
    // hidden window from a deleted one.
    QPointer<QWidget> pw = PanelWidget(popup);
    EXPECT_TRUE(pw->isVisible());
    EXPECT_EQ(pw->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_GO, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    EXPECT_EQ(SimulateUserEvent(popup, POPUP_OK, EVENT_COMMIT, 0, 0), 0);
    // Two commits were sent and one is recorded: the blocked one never reached a callback.
    EXPECT_EQ(rec().of(EVENT_COMMIT).size(), 1u);

    // A child wait message over the popup is drawn inside the popup window.
    InstallPopup(wait);
    // window() climbs to the enclosing top-level widget. The wait panel was loaded under the main
    // panel, so getting the popup here means it was moved to another parent; after HidePanel it
    // must be back under the main one.
    EXPECT_EQ(PanelWidget(wait)->window(), pw.data());
    EXPECT_EQ(SimulateUserEvent(popup, POPUP_OK, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    HidePanel(wait);
    EXPECT_EQ(PanelWidget(wait)->parentWidget(), PanelWidget(panel));
    EXPECT_EQ(SimulateUserEvent(popup, POPUP_OK, EVENT_COMMIT, 0, 0), 0);

    // A popup's button that discards its own panel ends the popup.
    InstallCtrlCallback(popup, POPUP_OK, discardOnCommit, nullptr);
    EXPECT_EQ(SimulateUserEvent(popup, POPUP_OK, EVENT_COMMIT, 0, 0), 0);
    EXPECT_FALSE(pw->isVisible());
    // The discard hides the window at once but leaves the object for a deferred delete, which this
    // call forces. The visibility check has to stay above it, because pw is null afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pw.isNull());
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_GO, EVENT_COMMIT, 0, 0), 0);
    // With no popup left up, there is nothing to remove and the call says so.
    EXPECT_EQ(RemovePopup(0), UIE_NOT_A_POPUP);
}

TEST_F(UiTest, TabPagesArePanels)
{
    int gen = 0, chart = 0, none = 0;
    ASSERT_EQ(GetPanelHandleFromTabPage(panel, PANEL_TAB, 0, &gen), 0);
    ASSERT_EQ(GetPanelHandleFromTabPage(panel, PANEL_TAB, 1, &chart), 0);
    EXPECT_NE(gen, chart);
    // The control has two pages, so index 2 is past the end. The next line asks a button for a
    // page, which must fail as well.
    EXPECT_LT(GetPanelHandleFromTabPage(panel, PANEL_TAB, 2, &none), 0);
    EXPECT_LT(GetPanelHandleFromTabPage(panel, PANEL_GO, 0, &none), 0);

    float min = 0;
    ASSERT_EQ(GetCtrlVal(chart, TABCHART_MIN, &min), 0);
    EXPECT_FLOAT_EQ(min, -15.0f);
    SetCtrlVal(chart, TABCHART_MIN, 2.5);
    GetCtrlVal(chart, TABCHART_MIN, &min);
    EXPECT_FLOAT_EQ(min, 2.5f);
    // A page has its own control ids: PANEL_NUM belongs to the outer panel and is unknown on the
    // chart page.
    EXPECT_EQ(GetCtrlVal(chart, PANEL_NUM, &min), UIE_INVALID_CONTROL);

    auto *tab = qobject_cast<QTabWidget *>(ControlWidget(panel, PANEL_TAB));
    ASSERT_TRUE(tab);
    SetActiveTabPage(panel, PANEL_TAB, 1);
    EXPECT_EQ(tab->currentIndex(), 1);
    SetActiveTabPage(panel, PANEL_TAB, 0);
    EXPECT_EQ(tab->currentIndex(), 0);

    // Dimming a page acts on its tab in the outer control as well as on input to the controls in
    // it.
    SetPanelAttribute(chart, ATTR_DIMMED, 1);
    EXPECT_FALSE(tab->isTabEnabled(1));
    EXPECT_EQ(SimulateUserEvent(chart, TABCHART_MIN, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    SetPanelAttribute(chart, ATTR_DIMMED, 0);
    EXPECT_TRUE(tab->isTabEnabled(1));

    // Input mode of the panel reaches its pages.
    SetInputMode(panel, VAL_ALL_OBJECTS, 0);
    EXPECT_EQ(SimulateUserEvent(gen, TABGEN_SOUND, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    SetInputMode(panel, VAL_ALL_OBJECTS, 1);
    EXPECT_EQ(SimulateUserEvent(gen, TABGEN_SOUND, EVENT_COMMIT, 0, 0), 0);
    auto commits = rec().of(EVENT_COMMIT);
    // Three commits were sent in this test and two were blocked, so one record is left. It carries
    // the handle of the page, not of the outer panel, and the values set by the calls above added
    // no commit.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].panel, gen);
    EXPECT_EQ(commits[0].ctrl, TABGEN_SOUND);
}

TEST_F(UiTest, MenuItemsCallBackAndDim)
{
    int bar = GetPanelMenuBar(panel);
    ASSERT_GT(bar, 0);
    EXPECT_EQ(TriggerMenu(bar, MENUBAR_FILE_ABOUT), 0);
    // The recorder files menu callbacks under event -1, with the item in ctrl and the menu bar's
    // handle in d1.
    auto menu = rec().of(-1);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].ctrl, MENUBAR_FILE_ABOUT);
    EXPECT_EQ(menu[0].d1, bar);
    EXPECT_EQ(menu[0].panel, panel);

    SetMenuBarAttribute(bar, MENUBAR_FILE_HELP, ATTR_DIMMED, 1);
    int dimmed = 0;
    GetMenuBarAttribute(bar, MENUBAR_FILE_HELP, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
    // The menu action carries the constant's name as its Qt object name, so it can be looked up
    // without going through the bar's handle.
    auto *help = PanelWidget(panel)->findChild<QAction *>("MENUBAR_FILE_HELP");
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->isEnabled());
    EXPECT_EQ(TriggerMenu(bar, MENUBAR_FILE_HELP), UIE_INPUT_BLOCKED);
    EXPECT_EQ(rec().of(-1).size(), 1u);
    EXPECT_EQ(TriggerMenu(bar, 99), UIE_INVALID_MENU);
}

TEST_F(UiTest, WindowCloseFiresThePanelCallback)
{
    DisplayPanel(panel);
    QWidget *w = PanelWidget(panel);
    // QWidget::close() hides a window unless its close event is ignored, so a window still visible
    // below shows that the event was turned into a callback and went no further.
    w->close();
    auto closes = rec().of(EVENT_CLOSE);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].panel, panel);
    // The program decides what a close does; the window stays until then.
    EXPECT_TRUE(w->isVisible());
    // Control 0 stands for the panel itself here. The simulated close takes the same path to the
    // callback and brings the count to 2.
    EXPECT_EQ(SimulateUserEvent(panel, 0, EVENT_CLOSE, 0, 0), 0);
    EXPECT_EQ(rec().of(EVENT_CLOSE).size(), 2u);
}

TEST_F(UiTest, RunTimePanelAndControls)
{
    int banner = NewPanel(panel, "", 0, 0, 25, 350);
    ASSERT_GT(banner, 0);
    EXPECT_EQ(PanelWidget(banner)->parentWidget(), PanelWidget(panel));
    int text = NewCtrl(banner, CTRL_TEXT_MSG, "", 5, 50);
    ASSERT_GT(text, 0);
    SetCtrlAttribute(banner, text, ATTR_TEXT_FONT, VAL_APP_META_FONT);
    SetCtrlAttribute(banner, text, ATTR_TEXT_COLOR, VAL_WHITE);
    // The byte AE stands alone, as in single-byte code pages, and is not valid UTF-8; the text
    // goes in as such a program holds it.
    SetCtrlVal(banner, text, "TELMARIS\xAE  LUMETRA Configurator  _Version 1.04  -  ");
    int h = 0, wShort = 0, wLong = 0;
    GetTextDisplaySize("abc", VAL_APP_META_FONT, &h, &wShort);
    GetTextDisplaySize("abcabcabc", VAL_APP_META_FONT, &h, &wLong);
    EXPECT_GT(h, 0);
    EXPECT_GT(wLong, wShort);
    int left = 0;
    // The control was made at top 5, left 50. Moving it to 49 makes sure the value read back comes
    // from this call and not from its creation.
    SetCtrlAttribute(banner, text, ATTR_LEFT, 49);
    GetCtrlAttribute(banner, text, ATTR_LEFT, &left);
    EXPECT_EQ(left, 49);
    EXPECT_EQ(ControlWidget(banner, text)->x(), 49);
}

// A panel with a menu bar counts its coordinates from below the bar: a child
// panel at 0,0 (a title banner) stands under the bar and leaves the bar its
// clicks; the controls, the child panels and the panel's own size keep the
// numbers of the panel file and of the calls.
TEST_F(UiTest, MenuBarTakesTheClicksOverAChildPanelAtTheTop)
{
    DisplayPanel(panel);
    QWidget *w = PanelWidget(panel);
    auto *bar = w->findChild<QMenuBar *>("MENUBAR");
    ASSERT_TRUE(bar);
    const int below = bar->height();
    ASSERT_GT(below, 0);
    EXPECT_EQ(bar->pos(), QPoint(0, 0));

    int banner = NewPanel(panel, "", 0, 0, 25, 350);
    ASSERT_GT(banner, 0);
    DisplayPanel(banner);
    PumpFor(0.05);
    QWidget *strip = PanelWidget(banner);
    // NewPanel takes top, left, height, width, whereas QRect takes x, y, width, height: 0, 0, 25,
    // 350 becomes a strip 350 wide and 25 high whose top edge is the bar's lower edge.
    EXPECT_EQ(strip->geometry(), QRect(0, below, 350, 25));

    // A click on the menu's title, through the window as the mouse does.
    auto *file = w->findChild<QMenu *>("MENUBAR_FILE");
    ASSERT_TRUE(file);
    const QRect title = bar->actionGeometry(file->menuAction());
    ASSERT_TRUE(title.isValid());
    // The click goes to the window, not to the bar, so Qt itself picks the widget under the point.
    // A banner lying over the bar would receive it and the menu would stay shut.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, bar->mapTo(w, title.center()));
    PumpFor(0.05);
    EXPECT_TRUE(file->isVisible()) << "the click on the menu bar did not open its menu";
    file->hide();
    PumpFor(0.02);

    // Where things stand: panel numbers, and in the widget the bar's height lower.
    struct Place {
        // With ctrl 0 the panel itself is measured. top is the number in panel coordinates: with a
        // bar 22 pixels high, the control made at 40 must read 40 and its widget must stand at y
        // 62.
        const char *what;
        int panel, ctrl, top;
    };
    int child = LoadPanel(panel, "testpanel.uir", CHILD);
    ASSERT_GT(child, 0);
    int made = NewCtrl(panel, CTRL_TEXT_MSG, "made", 40, 500);
    ASSERT_GT(made, 0);
    SetCtrlAttribute(panel, PANEL_LED, ATTR_TOP, 0);
    for (const Place &c : {Place{"control of the file", panel, PANEL_GO, 30}, Place{"new control", panel, made, 40},
                           Place{"control moved to 0", panel, PANEL_LED, 0}, Place{"child panel", child, 0, 100},
                           Place{"new child panel", banner, 0, 0}}) {
        SCOPED_TRACE(c.what);
        // Starts at -1 because 0 is an expected answer; a call that wrote nothing would otherwise
        // pass.
        int top = -1;
        if (c.ctrl) {
            GetCtrlAttribute(c.panel, c.ctrl, ATTR_TOP, &top);
            EXPECT_EQ(ControlWidget(c.panel, c.ctrl)->y(), c.top + below);
        } else {
            GetPanelAttribute(c.panel, ATTR_TOP, &top);
            EXPECT_EQ(PanelWidget(c.panel)->y(), c.top + below);
        }
        EXPECT_EQ(top, c.top);
    }
    // The panel keeps the size of its file; its window is the bar taller.
    int height = 0;
    GetPanelAttribute(panel, ATTR_HEIGHT, &height);
    EXPECT_EQ(height, 420);
    EXPECT_EQ(w->height(), 420 + below);
    SetPanelAttribute(panel, ATTR_HEIGHT, 400);
    GetPanelAttribute(panel, ATTR_HEIGHT, &height);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(w->height(), 400 + below);
    // A child panel centred in the panel is centred in what is below the bar.
    SetPanelAttribute(child, ATTR_TOP, VAL_AUTO_CENTER);
    // The bar is left out of the height that is halved. With a bar of 22 and a child 100 high, y
    // is 22 + (400 - 100) / 2 = 172.
    EXPECT_EQ(PanelWidget(child)->y(), below + (400 - PanelWidget(child)->height()) / 2);
    DiscardPanel(child);
    DiscardPanel(banner);
}
