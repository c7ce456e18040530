// The message box that also logs, and the wait message.
#include "services.h"

#include "controls.h"
#include "interface.h"
#include "panels.h"
#include "popups.h"

#include <QWidget>

#include <cstring>

void MyMessageBox(const char *title, const char *text, unsigned char logFlag, int level)
{
    Beep();
    if (logFlag)
        SendStat(level, text ? text : "", 0, 0);
    MessagePopup(title ? title : "", text ? text : "");
}

namespace {
int waitPanel(void)
{
    const int *p = CurrentProgram().waitPanel;
    return p ? *p : 0;
}
} // namespace

int FitPanelToText(int panel, int control, const char *text, int charWidth, int height)
{
    const char *t = text ? text : "";
    const int width = charWidth * static_cast<int>(std::strlen(t));
    SetPanelAttribute(panel, ATTR_WIDTH, width);
    SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER);
    SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER);
    SetCtrlVal(panel, control, t);
    CenterCtrl(panel, control, 0, 0, height, width);
    return width;
}

void DisplayMagicMsg(const char *text)
{
    const int panel = waitPanel();
    if (panel <= 0)
        return;
    const int control = CurrentProgram().waitText;
    FitPanelToText(panel, control, text, 10, 75);
    SetCtrlAttribute(panel, control, ATTR_TOP, 25);
    InstallPopup(panel);
    // The exchanges that follow block the interface thread: paint now, so
    // that the message is on the screen while they run.
    if (OnInterfaceThread()) {
        if (QWidget *w = PanelWidget(panel))
            w->repaint();
    }
}

void HideMagicMsg(void)
{
    const int panel = waitPanel();
    if (panel > 0)
        HidePanel(panel);
}
