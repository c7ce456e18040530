// The thermocouple program's settings dialog in the running program: the
// pen scales read when it opens, the high-point label, the calibration
// behind the service password with every exchange on the wire, the
// thermocouple type with its confirmation, and the short pen reset.
#include "marn_fixture.h"
#include "shown_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Types the password into the shown password panel and presses its OK;
// true when the panel went away.
bool givePassword(const std::string &text)
{
    // A password panel that isn't up also gives false, the same result as a refused password. A
    // caller that expects success therefore fails in both cases.
    QWidget *dialog = ShownPanel("PASSWORD");
    if (!dialog)
        return false;
    auto *edit = dialog->findChild<QLineEdit *>("PASSWORD_ENTRY");
    edit->setFocus();
    // A refused password leaves the panel up, and text still in the entry would otherwise stand in
    // front of the new characters.
    edit->clear();
    for (char ch : text) {
        QString s(QChar::fromLatin1(ch));
        // The key code is 0 and the character travels in the event's text. sendEvent delivers it
        // before returning, so the entry is complete when OK is pressed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, s);
        QCoreApplication::sendEvent(edit, &press);
    }
    // The panel handle is read from a property of the widget, since the test holds no handle of
    // its own for this dialog.
    SimulateUserEvent(dialog->property("korvoPanelHandle").toInt(), PASSWORD_OK, EVENT_COMMIT, 0, 0);
    return ShownPanel("PASSWORD") == nullptr;
}

int dimmed(int control)
{
    int v = 0;
    GetCtrlAttribute(scaleTab, control, ATTR_DIMMED, &v);
    return v;
}
void pressOn(int page, int control) { SimulateUserEvent(page, control, EVENT_COMMIT, 0, 0); }

} // namespace

TEST_F(MarnProgram, CalibrationBehindThePasswordSendsEachStepOfTheChosenChannel)
{
    unit().setInputType(0);
    size_t atOpen = 0, mark = 0;
    std::string label;
    std::vector<int> locked, unlocked;
    bool wrongCaseClosed = true, rightClosed = false;
    std::vector<std::string> sent;
    // Returns the commands sent since the last mark and moves the mark up, so no command turns up
    // in two batches.
    auto since = [&] {
        std::vector<std::string> v = commandsFrom(mark);
        mark = sim.commands().size();
        return v;
    };
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        // Two marks around the opening: atOpen includes the "ps" sent by the dialog, while mark,
        // set after the press, keeps it out of the calibration commands.
        atOpen = sim.commands().size();
        press(PANEL_SETTINGS);
        mark = sim.commands().size();
        label = text(scaleTab, SCALETAB_HIGHLABEL);
        // Before the password the four calibration controls are dimmed and the password button is
        // not. Afterwards it is the other way round, as the two expected lists show.
        for (int c : {SCALETAB_CALCHANNEL, SCALETAB_CALHIGH, SCALETAB_CALLOW, SCALETAB_CALSAVE, SCALETAB_CALPASS})
            locked.push_back(dimmed(c));
        pressOn(scaleTab, SCALETAB_CALPASS);
        // The right word in the wrong case must leave the panel up, which also gives the second
        // try a panel to type into.
        wrongCaseClosed = givePassword("MIVORA");
        rightClosed = givePassword("mivora");
        for (int c : {SCALETAB_CALCHANNEL, SCALETAB_CALHIGH, SCALETAB_CALLOW, SCALETAB_CALSAVE, SCALETAB_CALPASS})
            unlocked.push_back(dimmed(c));
        popups.clear();
        pressOn(scaleTab, SCALETAB_CALHIGH);  // channel 1, type 0
        // The channel selector is read at each press: the high point before this line goes out as
        // "i1u1100", the low point after it as "i2l100".
        SetCtrlVal(scaleTab, SCALETAB_CALCHANNEL, 2);
        pressOn(scaleTab, SCALETAB_CALLOW);
        pressOn(scaleTab, SCALETAB_CALSAVE);
        // Closes the first batch of three commands before the unit's answers are changed.
        sent = since();
        unit().setLowerCase(true);  // "ok" and "done" count
        pressOn(scaleTab, SCALETAB_CALHIGH);
        pressOn(scaleTab, SCALETAB_CALSAVE);
        unit().setLowerCase(false);
        // Covers the low point alone. The command still goes out and is listed in the expected
        // commands, but its popup is the warning.
        unit().setRefuseCalibration(true);
        pressOn(scaleTab, SCALETAB_CALLOW);
        unit().setRefuseCalibration(false);
        // A type chosen and not yet applied: nothing goes out.
        SetCtrlVal(scaleTab, SCALETAB_TCTYPE, 3);
        // The selector now differs from the type in use, so this press yields the last expected
        // popup and no command.
        pressOn(scaleTab, SCALETAB_CALHIGH);
        SetCtrlVal(scaleTab, SCALETAB_TCTYPE, 0);
        const std::vector<std::string> more = since();
        sent.insert(sent.end(), more.begin(), more.end());
    });
    EXPECT_EQ(run(s), 0);

    EXPECT_EQ(commandsFrom(atOpen).front(), "ps") << "the pen scales are read when the dialog opens";
    EXPECT_EQ(label, "High point (1100F):");
    EXPECT_EQ(locked, (std::vector<int>{1, 1, 1, 1, 0}));
    EXPECT_FALSE(wrongCaseClosed);
    EXPECT_TRUE(rightClosed);
    EXPECT_EQ(unlocked, (std::vector<int>{0, 0, 0, 0, 1}));
    // Six commands for seven presses, while the popups number seven: the press with the unapplied
    // type accounts for the difference.
    EXPECT_EQ(sent, (std::vector<std::string>{"i1u1100", "i2l100", "i2c", "i2u1100", "i2c", "i2l100"}));
    EXPECT_EQ(popupTexts(), (std::vector<std::string>{
                                "Settings|High point calibration set.",
                                "Settings|Low point calibration set.",
                                "Settings|Calibration saved.",
                                "Settings|High point calibration set.",
                                "Settings|Calibration saved.",
                                "Warning|Low point calibration was not set properly.\nPlease try again.",
                                "Settings|Since you selected a new TC type, you must first program the recorder "
                                "with the new type separately.\n Then toggle the recorder's power for this change "
                                "to take effect and proceed with your calibration.",
                            }));
    EXPECT_EQ(countLines(HIST_STAT, "High point calibration set."), 2);
    EXPECT_EQ(countLines(HIST_WARN, "Please try again."), 1);
    std::vector<unitsim::CalPoint> points = unit().calibrationLog();
    EXPECT_GE(points.size(), 4u);
    // Cuts each command at its first digit and compares what is left, so "pr1" is compared as
    // "pr". Without a digit find_first_of gives npos and substr keeps the whole command.
    for (const std::string &c : sim.commands())
        for (const char *never : {"st", "sh", "hh", "hc", "hul", "huh", "hdef"})
            EXPECT_NE(c.substr(0, c.find_first_of("0123456789")), never) << c;
}

TEST_F(MarnProgram, NewTypeIsConfirmedAppliedWithTheWholeDialogAndChangesTheHighPoint)
{
    unit().setInputType(0);
    size_t mark = 0;
    std::vector<std::string> afterNo, afterYes, afterRefused;
    int selectorAfterNo = -1, typeAfterYes = -1, typeAfterRefused = -1, shownAfterYes = -1;
    std::string label;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        press(PANEL_SETTINGS);
        mark = sim.commands().size();
        // The answer is queued before the press, because the confirmation is asked while pressOn
        // is still running.
        popups.push(0);  // No
        SetCtrlVal(scaleTab, SCALETAB_TCTYPE, 3);
        pressOn(scaleTab, SCALETAB_TCTYPE);
        // The No has to put the selector back to the type in use, 0. That is why the selector is
        // set to 3 a second time before the Yes.
        GetCtrlVal(scaleTab, SCALETAB_TCTYPE, &selectorAfterNo);
        afterNo = commandsFrom(mark);
        popups.push(1);  // Yes
        SetCtrlVal(scaleTab, SCALETAB_TCTYPE, 3);
        pressOn(scaleTab, SCALETAB_TCTYPE);
        // Type and visibility are captured at this point, since the dialog is opened again and
        // another type is tried further down in the same step.
        typeAfterYes = marn::inputType;
        shownAfterYes = shown(settingsPanel);
        // Counted from the same mark as afterNo. As the No sent nothing, the list holds only what
        // the Yes caused.
        afterYes = commandsFrom(mark);
        // Set before the dialog is opened again, so the "ps" of the second opening heads
        // afterRefused.
        mark = sim.commands().size();
        press(PANEL_SETTINGS);
        label = text(scaleTab, SCALETAB_HIGHLABEL);
        pressOn(scaleTab, SCALETAB_CALPASS);
        givePassword("mivora");
        SetCtrlVal(scaleTab, SCALETAB_CALCHANNEL, 2);
        pressOn(scaleTab, SCALETAB_CALHIGH);
        unit().setRefuseInputType(true);
        // SetCtrlVal alone raises no event, so no confirmation is asked this time. The new type
        // goes out through the dialog's OK.
        SetCtrlVal(scaleTab, SCALETAB_TCTYPE, 2);
        pressOn(settingsPanel, SETTINGS_OK);
        typeAfterRefused = marn::inputType;
        afterRefused = commandsFrom(mark);
    });
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(selectorAfterNo, 0);
    EXPECT_EQ(afterNo, std::vector<std::string>{});
    EXPECT_EQ(afterYes, std::vector<std::string>{"it3"});
    EXPECT_EQ(typeAfterYes, 3);
    EXPECT_EQ(shownAfterYes, 0) << "Yes applies the dialog and closes it";
    // The unit keeps the new type as pending, which fits the popup asking for the recorder's power
    // to be toggled.
    EXPECT_EQ(unit().pendingInputType(), 3);
    EXPECT_EQ(label, "High point (500F):");
    EXPECT_EQ(afterRefused, (std::vector<std::string>{"ps", "i2u500", "it2"}));
    // After the refusal the program stays with type 3, the last one the unit accepted.
    EXPECT_EQ(typeAfterRefused, 3);
    const std::vector<std::string> m = messages();
    const std::vector<std::string> expected{
        "Settings|TC type was changed. Press YES to exit settings and save the change,\nor press NO to abort.",
        "Settings|TC type was changed. Press YES to exit settings and save the change,\nor press NO to abort.",
        "Settings|You must toggle the recorder power for this change to take effect.",
        "Settings|High point calibration set.",
        "Settings|Could not set new input type.",
    };
    // Collected from seen() by title, so the two confirmation questions are compared along with
    // the notices, in the order shown.
    std::vector<std::string> all;
    for (const PopupRequest &r : popups.seen())
        if (r.title == "Settings")
            all.push_back(r.title + "|" + r.text);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(countLines(HIST_INFO, "Global input type change: 3"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Could not set new input type."), 1);
}

TEST_F(MarnProgram, FactoryPenResetSendsOnlyItsCommandAndReadsTheScalesBack)
{
    unit().setHomingSeconds(1.0);
    size_t mark = 0;
    double pressed = 0, done = 0;
    std::array<int, 4> shownScales{};
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        press(PANEL_SETTINGS);
        mark = sim.commands().size();
        popups.push(1);  // Yes
        // The press returns only when the reset and the reading back are over, so the clock
        // readings on either side measure the whole operation.
        pressed = Now();
        pressOn(scaleTab, SCALETAB_RESET);
        done = Now();
        int i = 0;
        // The order of the controls is that of the expected array: upper top, upper bottom, lower
        // top, lower bottom.
        for (int c : {SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM, SCALETAB_LOWERTOP, SCALETAB_LOWERBOTTOM})
            GetCtrlVal(scaleTab, c, &shownScales[i++]);
    }, 15);
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(commandsFrom(mark), (std::vector<std::string>{"pr1", "ps"}));
    // At least 11 seconds in all, of which 1 is the homing time set above. If the unit's homing
    // time is changed, the first term has to follow.
    EXPECT_GE(done - pressed, 1.0 + 8.0 + 2.0);
    EXPECT_EQ(shownScales, (std::array<int, 4>{500, 0, 500, 0}));
    EXPECT_EQ(countLines(HIST_INFO, "Pen scaling changed: upper pen top at 500, upper pen bottom at 0, lower pen "
                                    "top at 500, lower pen bottom at 0"),
              1);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}
