// COM numbers: which device a port number opens, and the registry key
// HARDWARE\DEVICEMAP\SERIALCOMM that lists them.
//
// The key is built at every read from the devices present and the entries
// stored under it:
//  - /dev/ttyS<k> that is a real UART (the kernel reports a known port type)
//    is "COM<k+1>";
//  - USB and ACM adapters (/dev/ttyUSB*, /dev/ttyACM*) take the next free
//    number from COM33 on; the number is remembered in the store under
//    SOFTWARE\Korvo\Serial\Assigned by the adapter's /dev/serial/by-id name,
//    so an adapter keeps its number when it is plugged in again;
//  - values stored under the key itself (name = device path, data = "COMn")
//    win over the devices found: they replace the entry of the same device
//    and any entry found with the same number.
// Value names are device paths ("/dev/ttyS0"), data the port name ("COM1").
// KORVO_DEVICE_ROOT, where set, is put in front of /dev and /sys (a folder
// that stands for the machine's devices).
#pragma once

#include <string>
#include <vector>

#include "registry.h"

// The key's name under HKEY_LOCAL_MACHINE.
extern const char *const kSerialCommKey;
// Where adapters' numbers are remembered (by-id name -> "COMn").
extern const char *const kSerialAssignedKey;

// The device that COM<n> maps to now, or empty when none does.
std::string DevicePathForCom(int n);
// Stores devicePath as COM<n> (n = 0: the first free number from COM33 up).
// Another stored device with the same number gives it up. Returns the number,
// or a negative code (RS232_INVALID_PORT for n out of 0..255, a registry
// error when the store cannot be written, RS232_NO_DEVICE when no number is
// free).
int AttachDeviceAsCom(const std::string &devicePath, int n);
// Removes the stored entry of devicePath (a device found on the machine
// stays listed).
void DetachDevice(const std::string &devicePath);

// The values of the key in enumeration order: the devices found first (in
// port order), then the stored entries in the order they were created.
std::vector<RegStoredValue> SerialCommValues();

// The port number that a port name such as "COM3" or "com12" gives, or 0.
int ComNumberFromName(const std::string &data);
