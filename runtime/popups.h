// Blocking popups and the seam through which every one of them passes.
//
// A popup called on the interface thread runs a nested event loop (timers,
// posted calls and serial callbacks go on); called on any other thread it
// blocks only its caller until the user closes it. A test can install a
// responder: then no dialog is shown, the responder sees each popup and
// answers it, on the thread that raised the popup.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct PopupRequest {
    std::string kind;                  // "message", "confirm", "generic", "file"
    std::string title;
    std::string text;
    std::vector<std::string> buttons;  // labels, in order, where the kind has them
    int maxInput = 0;                  // generic popup: input field length, 0 = none
    std::string defaultName;           // file popup: default file spec
    bool fromInterfaceThread = true;
};

struct PopupAnswer {
    int result = 0;      // what the popup call returns
    std::string text;    // input field text or chosen path
};

using PopupResponder = std::function<PopupAnswer(const PopupRequest &)>;

// Installs a responder (an empty one restores the real dialogs).
void SetPopupResponder(PopupResponder responder);

// Raises a popup through the seam; the popup functions below use it.
PopupAnswer RaisePopup(const PopupRequest &request);

// Real dialog back end used when no responder is installed. Implemented by
// the panel layer; the default shows a plain modal message box.
using PopupBackend = std::function<PopupAnswer(const PopupRequest &)>;
void SetPopupBackend(PopupBackend backend);

int MessagePopup(const char *title, const char *message);
