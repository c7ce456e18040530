// The recorder program's small dialogs: the about menu, the service password
// dialog, the help document and the history menu. The message box, the wait
// message, the about box and the history-hide hook are interface services
// (services.h). Everything here runs on the interface thread.
#pragma once

#include "services.h"

#include <array>
#include <string>

// The password control made on the password panel while it is open (0 = none).
extern int passwordCtrl;
// Receives the entered password for the comparison; wiped right after it.
extern std::array<char, 12> passwordText;
// The error flag kept by SetErrorLed.
extern int isError;

// Longest service password (the password field accepts no more).
constexpr int SERVICE_PASSWORD_MAX = 6;
// Where an installation may keep its own service password: a text value
// under this sub-key of the edition's registry key. It is only read; absent,
// empty or too long, the edition's default holds.
constexpr const char SERVICE_PASSWORD_SUBKEY[] = "Service";
constexpr const char SERVICE_PASSWORD_VALUE[] = "SERVICEPW";

// The about box from the menu.
void MenuAbout(int menuBar, int menuItem, void *callbackData, int panel);
// The about box's layout with the notice, title, firmware and version lines
// and the OK button centred in the band from x = 220 to 480 (tops 100, 130,
// 160, 190 and 260), the panel's two further texts hidden; no texts set.
AboutBox CenteredFourLineAbout(void);

// The service password dialog.
void MenuEnablePassword(int menuBar, int menuItem, void *callbackData, int panel);
int PassOkCB(int panel, int control, int event, void *callbackData, int eventData1,
             int eventData2);
int PassCancelCB(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
// Reads the service password setting from the store; main calls it once at
// start, beside the other settings (ServicePassword reads it on first use
// otherwise). The password is never logged or shown.
void LoadServicePassword(void);
// The service password in force: the stored one, else the edition's default.
std::string ServicePassword(void);

// Help.
void DisplayHelpTopics(int menuBar, int menuItem, void *callbackData, int panel);
int CentralHelp(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);

// The event history.
void MenuViewHistory(int menuBar, int menuItem, void *callbackData, int panel);

// Kept for panels that may use them; nothing in the program calls them.
void DisplayErrorMsg(const char *text);
void DimmAppWindow(int panel, int menuBar);
void UnDimmAppWindow(int panel, int menuBar);
void SetErrorLed(int on, const char *text);

// Bound by the panel definitions; they do nothing (VexaCancel closes its panel).
void MenuMsp430(int menuBar, int menuItem, void *callbackData, int panel);
void MenuVexa(int menuBar, int menuItem, void *callbackData, int panel);
int VexaOkCB(int panel, int control, int event, void *callbackData, int eventData1,
             int eventData2);
int VexaCancel(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);

namespace core {
// The calibration button: opens the service password dialog.
int CalibrationPasswordCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
} // namespace core
