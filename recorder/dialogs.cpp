/*
 * Opens the program's small dialogs and carries out the service password check.
 * RegisterDialogCallbacks ties the names used in the panel files to these functions, and the
 * user's actions then arrive through them. For the password, MenuEnablePassword creates the entry
 * control and leaves its id in passwordCtrl; PassOkCB reads the entry through that id, compares it
 * with ServicePassword and hands a match to PasswordAccepted. The panel file, help file and
 * default password come from the current edition.
 */
#include "dialogs.h"
#include "program_state.h"

#include "callbacks.h"

#include "../ui/recorder_ids.h"
#include "controls.h"
#include "device_record.h"
#include "edition.h"
#include "histbuf.h"
#include "interface.h"
#include "panels.h"
#include "password.h"
#include "popups.h"
#include "registry.h"
#include "utility.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <optional>

int passwordCtrl = 0;
std::array<char, 12> passwordText{};
int isError = 0;

namespace {

constexpr int HELP_CONTEXT_SETTINGS = 5;

// The service password in force, read once from the store.
std::optional<std::string> servicePassword;

const char *panelFile(void) { return CurrentEdition().panelFile; }

const char *helpFile(void)
{
    const char *f = CurrentEdition().helpFile;
    return f ? f : "hdq4400_prgmr.hlp";
}

// Overwrites the entered password so that it does not linger in memory.
void wipePasswordText(void)
{
    // Writing through a volatile pointer keeps the compiler from dropping the zeroing as stores
    // nobody reads.
    volatile char *p = passwordText.data();
    for (size_t i = 0; i < passwordText.size(); ++i)
        p[i] = 0;
}

} // namespace

void MenuAbout(int, int, void *, int) { DisplayAbout(); }

// Whatever the store returns, servicePassword holds a value afterwards: a failed read or an empty
// text falls back to the edition's default, and a null default becomes an empty string.
void LoadServicePassword(void)
{
    const Edition &e = CurrentEdition();
    std::string key = std::string(e.registrySubKey) + "\\" + SERVICE_PASSWORD_SUBKEY;
    unsigned char buffer[SERVICE_PASSWORD_MAX + 1] = {};
    int rc = RegReadString(REGKEY_HKLM, key.c_str(), SERVICE_PASSWORD_VALUE, buffer,
                           static_cast<int>(sizeof buffer), nullptr);
    // The length is bounded by the buffer's 7 bytes, so a text filling it without a terminator is
    // not read past its end.
    std::string stored(reinterpret_cast<const char *>(buffer),
                       strnlen(reinterpret_cast<const char *>(buffer), sizeof buffer));
    if (rc == 0 && !stored.empty())
        servicePassword = stored;
    else
        servicePassword = e.defaultPassword ? e.defaultPassword : "";
    volatile unsigned char *p = buffer;
    for (size_t i = 0; i < sizeof buffer; ++i)
        p[i] = 0;
}

std::string ServicePassword(void)
{
    // The store is read only while nothing is cached; a later change there goes unnoticed until
    // LoadServicePassword runs again or ResetDialogState empties the cache.
    if (!servicePassword)
        LoadServicePassword();
    return *servicePassword;
}

void MenuEnablePassword(int, int, void *, int)
{
    int panel = LoadPanel(0, panelFile(), PASSWORD);
    if (panel < 0)
        return;
    // The plain text field of the panel becomes a password control here, and PassOkCB must use the
    // id returned by this conversion.
    passwordCtrl = PasswordCtrl_ConvertFromString(panel, PASSWORD_ENTRY);
    PasswordCtrl_SetAttribute(panel, passwordCtrl, ATTR_PASSWORD_MAX_LENGTH,
                              SERVICE_PASSWORD_MAX);
    InstallPopup(panel);
}

int PassOkCB(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    wipePasswordText();
    // Only an entry that fits the buffer is read (and none longer can match).
    int length = -1;
    bool match = false;
    // The order of these tests matters: the attribute read copies the text without being told the
    // buffer's size, so the length is checked first. With 12 bytes, an entry of 11 characters
    // still fits with its terminator; one of 12 is refused unread.
    if (GetCtrlAttribute(panel, passwordCtrl, ATTR_STRING_TEXT_LENGTH, &length) == 0 &&
        length >= 0 && length < static_cast<int>(passwordText.size()) &&
        PasswordCtrl_GetAttribute(panel, passwordCtrl, ATTR_PASSWORD_VAL, passwordText.data()) == 0) {
        passwordText.back() = 0;
        const std::string expected = ServicePassword();
        // Lengths are compared before bytes, so a mere beginning of the password fails: 3
        // characters against an expected 6 never reach memcmp.
        match = std::strlen(passwordText.data()) == expected.size() &&
                std::memcmp(passwordText.data(), expected.data(), expected.size()) == 0;
    }
    // Done ahead of the branch, so the entry is cleared on a match and on a mismatch alike.
    wipePasswordText();
    if (!match)
        return 0;  // a wrong password gets no answer; the dialog stays open
    // Runs while the dialog is still loaded; the panel goes afterwards, and its control id with
    // it, hence the reset to 0.
    PasswordAccepted();
    DiscardPanel(panel);
    passwordCtrl = 0;
    return 0;
}

int PassCancelCB(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT) {
        DiscardPanel(panel);
        passwordCtrl = 0;
    }
    return 0;
}

void DisplayHelpTopics(int, int, void *, int)
{
    SystemHelp(helpFile(), HELP_CONTENTS, 0, 0);
}

int CentralHelp(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    char name[256] = {};
    // Help is chosen by the panel's constant name from the panel file, so renaming SETTINGS there
    // would silence its help button. Panels with another name get no help.
    if (GetPanelAttribute(panel, ATTR_CONSTANT_NAME, name) < 0)
        return 0;
    name[sizeof name - 1] = 0;
    if (std::strcmp(name, "SETTINGS") == 0)
        SystemHelp(helpFile(), HELP_CONTEXT, HELP_CONTEXT_SETTINGS, 0);
    return 0;
}

void MenuViewHistory(int, int, void *, int) { ShowHistoryPanel(); }

void DisplayErrorMsg(const char *text)
{
    int panel = LoadPanel(0, panelFile(), ERRPANEL);
    if (panel < 0)
        return;
    // The fitted width is needed to centre the button, so the text has to be fitted first.
    const int width = FitPanelToText(panel, ERRPANEL_MSG, text, 6, 240);
    CenterCtrl(panel, ERRPANEL_OK, 0, 0, 240, width);
    SetCtrlAttribute(panel, ERRPANEL_MSG, ATTR_TOP, 30);
    SetCtrlAttribute(panel, ERRPANEL_OK, ATTR_TOP, 80);
    InstallPopup(panel);
}

void DimmAppWindow(int panel, int menuBar)
{
    SetPanelAttribute(panel, ATTR_DIMMED, 1);
    // Item 0 addresses the menu bar as a whole rather than a single menu.
    SetMenuBarAttribute(menuBar, 0, ATTR_DIMMED, 1);
}

void UnDimmAppWindow(int panel, int menuBar)
{
    SetPanelAttribute(panel, ATTR_DIMMED, 0);
    SetMenuBarAttribute(menuBar, 0, ATTR_DIMMED, 0);
}

void SetErrorLed(int on, const char *text)
{
    // The flag changes on every call, but the history gets a line only for a text that is neither
    // null nor empty. Switching on also beeps.
    isError = on;
    if (on)
        Beep();
    if (text && *text)
        SendStat(on ? HIST_ERR : HIST_STAT, text, 0, 0);
}

void MenuMsp430(int, int, void *, int) {}
void MenuVexa(int, int, void *, int) {}

int VexaOkCB(int, int, int, void *, int, int) { return 0; }

int VexaCancel(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        DiscardPanel(panel);
    return 0;
}

// Callbacks named in the panel files; the event history calls the hide hook.
void RegisterDialogCallbacks(void)
{
    RegisterCallback("MenuAbout", static_cast<MenuCallbackPtr>(MenuAbout));
    RegisterCallback("VersionCB", static_cast<CtrlCallbackPtr>(VersionCB));
    RegisterCallback("OkAbout", static_cast<CtrlCallbackPtr>(OkAbout));
    RegisterCallback("MenuEnablePassword", static_cast<MenuCallbackPtr>(MenuEnablePassword));
    RegisterCallback("PassOkCB", static_cast<CtrlCallbackPtr>(PassOkCB));
    RegisterCallback("PassCancelCB", static_cast<CtrlCallbackPtr>(PassCancelCB));
    RegisterCallback("DisplayHelpTopics", static_cast<MenuCallbackPtr>(DisplayHelpTopics));
    RegisterCallback("CentralHelp", static_cast<CtrlCallbackPtr>(CentralHelp));
    RegisterCallback("MenuViewHistory", static_cast<MenuCallbackPtr>(MenuViewHistory));
    RegisterCallback("MenuMsp430", static_cast<MenuCallbackPtr>(MenuMsp430));
    RegisterCallback("MenuVexa", static_cast<MenuCallbackPtr>(MenuVexa));
    RegisterCallback("VexaOkCB", static_cast<CtrlCallbackPtr>(VexaOkCB));
    RegisterCallback("VexaCancel", static_cast<CtrlCallbackPtr>(VexaCancel));
    SetHistoryHideHook(AppHideHistory);
}

void ResetDialogState(void)
{
    // An emptied optional, unlike an empty string, makes the next ServicePassword call read the
    // store again.
    servicePassword.reset();
    passwordCtrl = 0;
    passwordText.fill(0);
    isError = 0;
}

AboutBox CenteredFourLineAbout(void)
{
    AboutBox about;
    about.bandLeft = 220;
    about.bandWidth = 260;
    about.panel = ABOUT;
    const int lines[6] = {ABOUT_NOTICE, ABOUT_TITLE, ABOUT_FIRMWARE, ABOUT_VERSION, ABOUT_OK, 0};
    // Paired with the lines above by index: ABOUT_TITLE, at index 1, gets top 130. A line added or
    // moved needs the same change here.
    const int tops[6] = {100, 130, 160, 190, 260, -1};
    std::copy(std::begin(lines), std::end(lines), about.lines);
    std::copy(std::begin(tops), std::end(tops), about.tops);
    about.hidden[0] = ABOUT_COPYRIGHT;
    about.hidden[1] = ABOUT_SPARE;
    return about;
}

namespace core {

int CalibrationPasswordCB(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        MenuEnablePassword(0, 0, nullptr, 0);
    return 0;
}

} // namespace core

namespace core {
void PasswordAccepted(void) {}
} // namespace core

// Called by PassOkCB after a match; the core's own version does nothing, leaving the effect of a
// right password to the edition.
void PasswordAccepted(void) { EditionOr<&EditionFunctions::PasswordAccepted>()(); }
