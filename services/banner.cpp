// The title banner and the main callback that scrolls it.
#include "services.h"

#include "controls.h"
#include "idle.h"
#include "panels.h"
#include "ui_widgets.h"

#include <QPalette>
#include <QWidget>

#include <array>
#include <cstdio>

namespace {

constexpr int BANNER_HEIGHT = 25;
constexpr int TEXT_TOP = 5, TEXT_LEFT = 50;
constexpr int IDLE_MS = 25;

// The banner: its panel, its text control, the text's width and x position.
int child = 0;
int marquee = 0;
int textLength = 0;
int offset = 0;
std::array<char, 1024> buf{};

} // namespace

int ShowTitleBanner(int mainPanel)
{
    const Program &program = CurrentProgram();
    const TitleBanner &banner = program.banner;
    if (child > 0 || !banner.format || banner.width <= 0)
        return child > 0 ? 1 : 0;
    int panel = NewPanel(mainPanel, "", 0, 0, BANNER_HEIGHT, banner.width);
    if (panel <= 0)
        return 0;
    SetPanelAttribute(panel, ATTR_TITLEBAR_VISIBLE, 0);
    SetPanelAttribute(panel, ATTR_SIZABLE, 0);
    SetPanelAttribute(panel, ATTR_MOVABLE, 0);
    SetPanelAttribute(panel, ATTR_BACKCOLOR, banner.backColor);
    SetPanelAttribute(panel, ATTR_FRAME_STYLE, VAL_HIDDEN_FRAME);

    const char *version = program.about.version ? program.about.version : "";
    int n = std::snprintf(buf.data(), buf.size(), banner.format, version);
    if (n >= 0 && static_cast<size_t>(n) < buf.size())
        std::snprintf(buf.data() + n, buf.size() - n, "%s", banner.tagLine ? banner.tagLine : "");
    int text = NewCtrl(panel, CTRL_TEXT_MSG, buf.data(), TEXT_TOP, TEXT_LEFT);
    if (text <= 0) {
        DiscardPanel(panel);
        return 0;
    }
    SetCtrlAttribute(panel, text, ATTR_TEXT_FONT, VAL_APP_META_FONT);
    SetCtrlAttribute(panel, text, ATTR_TEXT_COLOR, VAL_WHITE);
    SetCtrlAttribute(panel, text, ATTR_TEXT_BGCOLOR, banner.backColor);
    if (QWidget *w = ControlWidget(panel, text)) {
        // The text paints its own background.
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(banner.backColor)));
        w->setPalette(palette);
        w->setAutoFillBackground(true);
        // The text is laid out once, into a picture, and slides inside a
        // widget that stays across the strip: each step copies the picture
        // into the window at its new place, at once.
        if (auto *tm = qobject_cast<KorvoTextMessage *>(w))
            tm->setSliding(true);
    }
    buf.fill(0);
    GetCtrlValString(panel, text, buf.data(), buf.size());
    GetTextDisplaySize(buf.data(), VAL_APP_META_FONT, nullptr, &textLength);

    child = panel;
    marquee = text;
    offset = 0;
    DisplayPanel(child);
    InstallMainCallback(MainCallback, nullptr, 1);
    SetIdleEventRate(IDLE_MS);
    return 1;
}

int MainCallback(int, int, int event, void *, int, int)
{
    if (event != EVENT_IDLE)
        return 0;
    if (--offset <= -textLength)
        offset = CurrentProgram().banner.restart;
    SetCtrlAttribute(child, marquee, ATTR_LEFT, offset);
    return 0;
}

BannerState TitleBannerState(void)
{
    return {child, marquee, textLength, offset};
}

void ResetTitleBannerState(void)
{
    child = marquee = textLength = offset = 0;
    buf.fill(0);
}
