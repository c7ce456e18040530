// A scripted stand-in for the user at the popups: records every popup
// (kind, title, text, buttons) and answers it from a queue of answers, or
// with a default (OK / No / Cancel) when the queue is empty.
#pragma once

#include "popups.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class PopupScript {
public:
    PopupScript()
    {
        SetPopupResponder([this](const PopupRequest &r) { return answer(r); });
    }
    ~PopupScript() { SetPopupResponder(nullptr); }

    void push(PopupAnswer a)
    {
        std::lock_guard<std::mutex> g(m_);
        answers_.push_back(std::move(a));
    }
    void push(int result, std::string text = {}) { push(PopupAnswer{result, std::move(text)}); }

    std::vector<PopupRequest> seen() const
    {
        std::lock_guard<std::mutex> g(m_);
        return seen_;
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> g(m_);
        return seen_.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m_);
        seen_.clear();
    }

private:
    PopupAnswer answer(const PopupRequest &r)
    {
        std::lock_guard<std::mutex> g(m_);
        seen_.push_back(r);
        if (answers_.empty())
            return PopupAnswer{0, {}};
        PopupAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    mutable std::mutex m_;
    std::deque<PopupAnswer> answers_;
    std::vector<PopupRequest> seen_;
};
