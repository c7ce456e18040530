// Controls: values, attributes, list items, callbacks and user events.
// Controls are addressed by (panel or tab page handle, control constant).
// A value or attribute set by the program raises no callback. Callable from
// any thread (see panels.h).
#pragma once

#include "uiconst.h"

#include <cstddef>

// The value argument is an int, a double or a const char *, as the
// control's data type says (ATTR_DATA_TYPE: the korvoType property).
int SetCtrlVal(int panel, int control, ...);
// Writes the value in the control's data type: int, short, char, unsigned,
// float, double, or a NUL-terminated string (the caller's buffer must hold
// ATTR_STRING_TEXT_LENGTH + 1 bytes; GetCtrlValString is the bounded form).
int GetCtrlVal(int panel, int control, void *value);
int GetCtrlValString(int panel, int control, char *buffer, size_t size);

int SetCtrlAttribute(int panel, int control, int attribute, ...);
int GetCtrlAttribute(int panel, int control, int attribute, void *value);

int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr fn, void *callbackData);

// List boxes and rings. The item value has the control's data type; index -1
// in InsertListItem appends.
int InsertListItem(int panel, int control, int index, const char *label, ...);
int DeleteListItem(int panel, int control, int index, int count);
int ClearListCtrl(int panel, int control);
int GetNumListItems(int panel, int control, int *count);
int GetCtrlIndex(int panel, int control, int *index);  // -1 when empty
int SetCtrlIndex(int panel, int control, int index);
int GetLabelFromIndex(int panel, int control, int index, char *label);
int GetLabelLengthFromIndex(int panel, int control, int index, int *length);
int GetValueFromIndex(int panel, int control, int index, void *value);
int GetIndexFromValue(int panel, int control, int *index, ...);

int SetActiveCtrl(int panel, int control);
int GetActiveCtrl(int panel);
// Centres a control in a rectangle of its panel.
int CenterCtrl(int panel, int control, int top, int left, int height, int width);
int GetCtrlBoundingRect(int panel, int control, int *top, int *left, int *height, int *width);
int GetTextDisplaySize(const char *text, const char *font, int *height, int *width);

// Makes a control at run time; returns its id (> 0) or a negative code.
int NewCtrl(int panel, int style, const char *label, int top, int left);
int DiscardCtrl(int panel, int control);

// Acts as the user on a control (for tests): EVENT_COMMIT on a button or
// check box clicks it; other events call the callback as a user action would,
// a key press then reaches the control unless the callback returns non-zero.
// Panel-level events (EVENT_CLOSE) use control 0. Returns the callback's
// result, 0 without a callback, UIE_INPUT_BLOCKED when the control takes no
// input now (dimmed, input mode off, under a popup), or another UIE_ code.
int SimulateUserEvent(int panel, int control, int event, int eventData1, int eventData2);

// Number of ticks a timer control dropped because its callback was busy.
int GetTimerDroppedTicks(int panel, int control);
