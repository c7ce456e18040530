// The texts the wait message shows, in order, as they reach the screen: each
// paint of the wait panel notes its text when it differs from the last one.
#pragma once

#include "controls.h"
#include "panels.h"
#include "program.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <string>
#include <vector>

class WaitTextLog : public QObject {
public:
    WaitTextLog()
    {
        panel_ = CurrentProgram().waitPanel ? *CurrentProgram().waitPanel : 0;
        control_ = CurrentProgram().waitText;
        widget_ = panel_ > 0 ? PanelWidget(panel_) : nullptr;
        if (widget_)
            widget_->installEventFilter(this);
    }
    ~WaitTextLog() override
    {
        if (widget_)
            widget_->removeEventFilter(this);
    }
    bool watching() const { return widget_ != nullptr; }
    // Interface thread only.
    const std::vector<std::string> &texts() const { return texts_; }

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::Paint)
            return false;
        char text[160] = {};
        GetCtrlValString(panel_, control_, text, sizeof text);
        if (texts_.empty() || texts_.back() != text)
            texts_.push_back(text);
        return false;
    }

private:
    int panel_ = 0;
    int control_ = 0;
    QWidget *widget_ = nullptr;
    std::vector<std::string> texts_;
};
