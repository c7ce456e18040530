// The core's callbacks by name and its panel constants, registered for the
// running program when its description is made current (UseEdition), before
// the program's own, so that a program's replacement always wins and static
// initialisation decides nothing.
#pragma once

// Every callback that the core's modules name in the panel files.
void RegisterCoreCallbacks(void);

// The constants that every recorder program's panel file shares, under that
// file's key ("zelkkelt.uir" or "zelkkelt").
void RegisterRecorderPanelIds(const char *panelFile);

// Each module's part of RegisterCoreCallbacks.
void RegisterStartupCallbacks(void);
void RegisterSettingsCallbacks(void);
void RegisterServiceCallbacks(void);
void RegisterMemoryCallbacks(void);
void RegisterDialogCallbacks(void);
