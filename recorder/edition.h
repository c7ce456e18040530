// What makes one recorder program of the family: its data and the functions
// of its own that take the place of the core's. Each program's main hands
// its description to the core once, before anything else runs; the core
// calls through it, and a null function means the core's own.
#pragma once

#include "comms.h"

#include <cstdint>

// The about box: its texts and where its lines go. Each line is centred in
// the band [bandLeft, bandLeft + bandWidth) and then put at its top.
struct AboutBox {
    const char *notice = nullptr;        // first line; null keeps the panel file's text
    const char *title = nullptr;         // title line
    const char *brandedTitle = nullptr;  // title line while the branding switch is on; null = title
    const char *version = nullptr;       // filled into "Software Version: %s"
    int bandLeft = 170;
    int bandWidth = 335;
    int tops[5] = {100, 130, 160, 190, 220};  // notice, title, firmware, version, further control
};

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
};

// The running program's description.
const Edition &CurrentEdition(void);

// Makes the description current and sets up the device link with it and
// with the device record.
void UseEdition(const Edition &edition);

// The temperature/humidity program's description.
const Edition &FoskEdition(void);
