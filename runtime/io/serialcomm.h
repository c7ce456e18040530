// COM numbers: which device a port number opens, and the registry key
// HARDWARE\DEVICEMAP\SERIALCOMM that lists them.
//
// The key holds the machine's ports and the entries stored under it:
//  - /dev/ttyS<k> that is a real UART (the kernel reports a known port type)
//    is "COM<k+1>";
//  - USB and ACM adapters (/dev/ttyUSB*, /dev/ttyACM*) take the next free
//    number from COM33 on; the number is remembered in the store under
//    SOFTWARE\Korvo\Serial\Assigned by a name that the adapter keeps when it
//    is plugged in again: its /dev/serial/by-id name when it has a serial
//    number, else where it is plugged in (its /dev/serial/by-path name, or
//    its place in sysfs), else its device path. So two adapters alike keep
//    two numbers, each that of its socket;
//  - values stored under the key itself (name = device path, data = "COMn")
//    win over the ports found: they replace the entry of the same device
//    and any entry found with the same number.
// The machine is scanned by the first call that needs it, again whenever
// RegQueryInfoOnKey asks for the key's size (as a listing of the ports
// begins), and when a port is opened by number (DevicePathForCom); the other
// reads of the key use the last scan. Only a scan that finds an adapter new
// to the store writes to it.
// Value names are device paths ("/dev/ttyS0"), data the port name ("COM1").
// KORVO_DEVICE_ROOT, where set, is put in front of /dev and /sys (a folder
// that stands for the machine's devices).
#pragma once

#include <string>
#include <vector>

#include "registry.h"

// The key's name under HKEY_LOCAL_MACHINE.
extern const char *const kSerialCommKey;
// Where adapters' numbers are remembered (adapter's name -> "COMn").
extern const char *const kSerialAssignedKey;

// The device that COM<n> maps to now (the machine scanned anew), or empty
// when none does.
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

// Scans the machine's ports again.
void RescanSerialPorts();
// The values of the key in enumeration order: the ports of the last scan
// first (in port order), then the stored entries in the order they were
// created. The second form takes the entries stored as the store holds them.
std::vector<RegStoredValue> SerialCommValues();
std::vector<RegStoredValue> SerialCommValuesWith(const std::vector<RegStoredValue> &stored);

// The port number that a port name such as "COM3" or "com12" gives, or 0.
int ComNumberFromName(const std::string &data);
