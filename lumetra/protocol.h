// The exchanges with the wireless unit at 115200 baud: the identification
// ("vr", framed with '%') and the reading ("rd", raw for 0.1 s). Both run on
// the interface thread and fill the device record.
#pragma once

// The configurator's command codes (LumetraCommands).
enum LumetraCommand : int {
    CMD_VR = 1,  // identification and radio parameters
    CMD_RD = 2,  // readings
    CMD_SI = 3,  // source identifier n
    CMD_DI = 4,  // destination identifier n (transmitters)
    CMD_CH = 5,  // radio channel n; the unit restarts
    CMD_TX = 6,  // transmit interval n
};

// Reads the unit's kind, text and radio parameters; 1 when all four
// parameters were read, else 0 after the warning.
int FindUnit(void);
// Reads temperature, humidity and (receivers) signal strength into the
// record and the readouts; 1 when the reading was complete.
int QueryUnit(void);
// The temperature in the chosen unit.
double GetTemp(void);
// The humidity of the record.
float RecordHumidity(void);
