// What the interface services shared by the programs know of the program
// that runs them: its names and files, the about box, the start sounds, the
// history wording, the title banner, and the little program state they read
// or change. Each program hands its description over once at start
// (UseProgram), before any service runs.
#pragma once

#include "histbuf.h"

#include "panels.h"

#include <span>

// The about box: its texts and where its lines go. Each placed line is
// centred in the band [bandLeft, bandLeft + bandWidth) and then put at its
// top.
struct AboutBox {
    const char *notice = nullptr;        // first line; null keeps the panel file's text
    const char *title = nullptr;         // title line
    const char *brandedTitle = nullptr;  // title line while the branding switch is on; null = title
    const char *version = nullptr;       // filled into "Software Version: %s"
    int bandLeft = 170;
    int bandWidth = 335;
    // Tops of the notice, title, firmware and version lines and of up to two
    // further controls of the panel (-1: the further control is not placed).
    int tops[6] = {100, 130, 160, 190, 220, -1};
    // The about panel of the program's panel file and its controls, in the
    // order of the tops (0: none); the hidden controls are hidden when it opens.
    int panel = 0;
    int lines[6] = {};
    int hidden[2] = {};
};

// A text that scrolls across the top of the main panel, one pixel per idle
// event, in a strip of its own.
struct TitleBanner {
    const char *format = nullptr;  // "... _Version %s  -  ", filled with the version; null = no banner
    const char *tagLine = "";      // follows the formatted text
    int width = 0;                 // strip width, pixels; it is 25 high at the panel's top left
    int restart = 750;             // x at which the text comes back once it has left on the left
    int backColor = 0x000000;      // the strip's and the text's background
};

struct Program {
    const char *programName = nullptr;  // "zelkfosk"
    const char *panelFile = nullptr;    // the program's panel file, "zelkfosk.uir"
    AboutBox about;
    const char *helpFile = nullptr;     // null: the program has none
    // Played from the working directory when the splash comes up with sound
    // on: the branded one while the branding switch is on.
    const char *startSound = "Get Ready.wav";
    const char *brandedStartSound = "Vuzaz Ividuz.wav";
    HistoryWording historyWording;      // the history viewer's texts
    TitleBanner banner;

    // Program state the services read or change.
    int *waitPanel = nullptr;            // the wait-message panel (0: not loaded)
    int waitText = 0;                    // its text control
    const int *branded = nullptr;        // the branding switch; null = never branded
    int *showHistory = nullptr;          // cleared when the user hides the history panel
    std::span<const char> firmwareInfo;  // the unit's identification text, NUL-terminated or full
    float (*humidity)(void) = nullptr;   // the humidity reading
    int unitLabels[2] = {};              // unit texts over the readouts, kept in front
    void (*quitRoutine)(void) = nullptr; // run by the Quit button

    // The program's own callbacks by name and the id table of its panel file,
    // registered by UseProgram after the services' own.
    std::span<const NamedCallback> callbacks;
    std::span<const PanelIdEntry> panelIds;
};

// Makes (a copy of) the description current: the services read it from now
// on, the history takes its wording and hide hook, the history panel's ids
// and the services' callbacks are registered, then the program's own. The texts and the state it points to
// must live as long as the program.
void UseProgram(const Program &program);
const Program &CurrentProgram(void);
