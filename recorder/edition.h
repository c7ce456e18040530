// What makes one recorder program of the family: its data and the functions
// of its own that take the place of the core's. Each program's main hands
// its description to the core once, before anything else runs; the core
// calls through it, and a null function means the core's own.
#pragma once

#include "comms.h"
#include "program.h"

#include <cstdint>

struct Edition {
    const char *programName;      // "zelkfosk"
    const char *panelFile;        // the main panel definition, "zelkfosk.uir"
    const char *registrySubKey;   // settings key under HKEY_LOCAL_MACHINE
    int registryValueCount = 8;   // values the settings key holds when it is whole
    const char *defaultPassword;  // the service password's default
    LinkProfile link;             // command table, watchdog reload, link hooks
    AboutBox about;               // the about box's texts and layout
    const char *helpFile = nullptr;  // the help document, opened by the help menu
    // Runs when the service password was given correctly, before the password
    // panel goes away; null = a correct password unlocks nothing.
    void (*passwordAccepted)(void) = nullptr;
    // Played from the working directory when the splash comes up with sound
    // on: the branded one while the branding switch is on.
    const char *startSound = "Get Ready.wav";
    const char *brandedStartSound = "Vuzaz Ividuz.wav";
    TitleBanner banner;  // none unless the program has one
};

// The running program's description.
const Edition &CurrentEdition(void);

// Makes the description current, sets up the device link with it and with
// the device record, and hands the interface services the program's
// description.
void UseEdition(const Edition &edition);

// The temperature/humidity program's description.
const Edition &FoskEdition(void);
