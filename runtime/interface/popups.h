// Blocking popups and the seam through which every one of them passes.
//
// A popup called on the interface thread runs a nested event loop (timers,
// posted calls and serial callbacks go on); called on any other thread it
// blocks only its caller until the user closes it. A test can install a
// responder: then no dialog is shown, the responder sees each popup and
// answers it, on the thread that raised the popup.
#pragma once

#include "uiconst.h"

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
    // generic popup: buttons (1..3) pressed by Enter and Escape, 0 = none
    int enterButton = 0;
    int escapeButton = 0;
    // file popup
    std::string defaultDir;
    std::string fileTypes;             // "*.log;*.txt"
    bool save = false;                 // save button (else load)
    bool restrictExtension = false;
    bool allowCancel = true;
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

// Real dialog back end used when no responder is installed; the built-in one
// shows Qt dialogs. Installing an empty one restores it.
using PopupBackend = std::function<PopupAnswer(const PopupRequest &)>;
void SetPopupBackend(PopupBackend backend);

enum {
    VAL_LOAD_BUTTON = 0,
    VAL_SAVE_BUTTON = 1,
    VAL_SELECT_BUTTON = 2,
    VAL_GENERIC_POPUP_NO_CTRL = 0,
    VAL_GENERIC_POPUP_BTN1 = 1,
    VAL_GENERIC_POPUP_BTN2 = 2,
    VAL_GENERIC_POPUP_BTN3 = 3,
    VAL_GENERIC_POPUP_INPUT_STRING = 1,  // inputFieldFlags: show the input field
    VAL_GENERIC_POPUP_NO_ICON = 0,
    VAL_NO_FILE_SELECTED = 0,
    VAL_EXISTING_FILE_SELECTED = 1,
    VAL_NEW_FILE_SELECTED = 2,
    MAX_PATHNAME_LEN = 260,
};

// Title and text; one OK button. Returns 0.
int MessagePopup(const char *title, const char *message);
// Yes returns 1, No (or Escape) 0.
int ConfirmPopup(const char *title, const char *message);
// Up to three buttons (empty or null labels are left out); an input field of
// at most maxResponseLength characters when inputFieldFlags is set, with the
// focus; its text goes to responseBuffer (maxResponseLength + 1 bytes). Returns
// the number (1..3) of the button pressed.
int GenericMessagePopup(const char *title, const char *message, const char *button1,
                        const char *button2, const char *button3, char *responseBuffer,
                        int maxResponseLength, int iconStyle, int inputFieldFlags,
                        int enterButton, int escapeButton);
// Returns 0 when cancelled, 1 when an existing file was chosen, 2 when a new
// name was given, a negative code on a dialog error (a path that does not fit
// MAX_PATHNAME_LEN). pathName holds MAX_PATHNAME_LEN bytes. No overwrite
// question is asked; with restrictExtension the default spec's extension is
// added to a name that lacks it.
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char pathName[]);

// What a file dialog's choice amounts to: the path with the extension of
// defaultSpec enforced, and 0 (nothing chosen), 1 (an existing file),
// 2 (a new name) or a negative code (too long, or a folder).
int FileSelectResolve(const std::string &chosen, const std::string &defaultSpec,
                      bool restrictExtension, std::string *path);
