// Password control: a string control whose text is masked.
#pragma once

enum {
    ATTR_PASSWORD_VAL = 600,          // const char * / char *
    ATTR_PASSWORD_MAX_LENGTH = 601,   // int; characters that can be typed
    ATTR_PASSWORD_MASK_CHARACTER = 602, // int (get only)
};

// Masks a string control; returns the id of the password control (the same
// control) or a negative UIE_ code.
int PasswordCtrl_ConvertFromString(int panel, int stringControl);
int PasswordCtrl_SetAttribute(int panel, int passwordControl, int attribute, ...);
// ATTR_PASSWORD_VAL writes the plain text (the buffer must hold the maximum
// length + 1 bytes).
int PasswordCtrl_GetAttribute(int panel, int passwordControl, int attribute, void *value);
