// Printing: a text file or a control's picture on the default printer.
//
// With the environment variable KORVO_PRINT_TO_PDF set to a path, every
// print goes to that PDF file instead, without a dialog. Without a printer
// (and without that setting) a print fails with UIE_NO_PRINTER. A print
// dialog that the user cancels gives UIE_PRINT_CANCELLED (nothing printed).
// Callable from any thread; the printing itself runs on the interface thread.
#pragma once

#include "uiconst.h"

enum { VAL_USE_PRINTER_DEFAULT = -2 };

// Prints a text file (Windows-1252, CR LF lines), paginated in a fixed-pitch
// font, with no dialog. The options string is not used. Returns 0 or a UIE_ code.
int PrintTextFile(const char *fileName, const char *options);

// Prints what a control shows. fileName non-empty: to that PDF file instead.
// scaling VAL_FULLPAGE fits the picture to the page (keeping its shape),
// VAL_INTEGRAL_SCALE prints it at screen size. confirmDialog non-zero shows
// the print dialog first (not when printing to a file).
int PrintCtrl(int panel, int control, const char *fileName, int scaling, int confirmDialog);

// ATTR_ORIENTATION (VAL_PORTRAIT / VAL_LANDSCAPE), ATTR_PRINT_AREA_HEIGHT and
// ATTR_PRINT_AREA_WIDTH (VAL_USE_ENTIRE_PAPER or VAL_USE_PRINTER_DEFAULT):
// int values. ATTR_PRINT_FONT: const char *.
int GetPrintAttribute(int attribute, void *value);
int SetPrintAttribute(int attribute, ...);
int SetPrintAttributeEx(int attribute, ...);

// Text of a UIE_ code.
const char *GetUILErrorString(int errorCode);
