// The registry store: HKEY_LOCAL_MACHINE kept in one text file,
// $XDG_CONFIG_HOME/korvo/system.reg (~/.config/korvo/system.reg without the
// variable), in the registry export format. Values keep their type and the
// order in which they were created. The file is replaced atomically under a
// file lock; a damaged file reads as an empty store and never crashes.
//
// The key HARDWARE\DEVICEMAP\SERIALCOMM is made from the serial devices
// present (see serialcomm.h) together with the entries written under it in
// the store, which win.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum { REGKEY_HKLM = 0x80000002, REGKEY_HKCU = 0x80000001 };
enum { REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

// Error codes of the registry calls (0 = success).
enum {
    REG_ERR_NO_KEY = -6001,
    REG_ERR_NO_VALUE = -6002,
    REG_ERR_WRONG_TYPE = -6003,
    REG_ERR_BUFFER_TOO_SMALL = -6004,
    REG_ERR_WRITE_FAILED = -6005,
    REG_ERR_BAD_ARGUMENT = -6006,
    REG_ERR_NO_MORE_ITEMS = -6007,
};

int RegReadULong(unsigned int rootKey, const char *subkeyName, const char *valueName,
                 unsigned int *ulongData, int bigEndian);
int RegWriteULong(unsigned int rootKey, const char *subkeyName, const char *valueName,
                  unsigned int ulongData, int bigEndian);
// Reads a REG_SZ value; bufferSize counts the terminating zero. A text that
// does not fit fails with REG_ERR_BUFFER_TOO_SMALL. realStringSize (may be
// null) receives the length with the zero.
int RegReadString(unsigned int rootKey, const char *subkeyName, const char *valueName,
                  unsigned char *stringBuffer, int bufferSize, unsigned int *realStringSize);
int RegWriteString(unsigned int rootKey, const char *subkeyName, const char *valueName,
                   const unsigned char *stringData);
// Any output pointer may be null. Fails with REG_ERR_NO_KEY for a missing key.
int RegQueryInfoOnKey(unsigned int rootKey, const char *subkeyName, int *numberOfSubkeys,
                      int *numberOfValues, unsigned int *maxSubkeyNameLength,
                      unsigned int *maxValueNameLength, unsigned int *maxValueDataLength);
// Value `index` of the key in creation order: its name, data (text values
// with their zero) and type. nameSize and dataSize are in/out (buffer size in,
// length out). REG_ERR_NO_MORE_ITEMS past the last value.
int RegEnumerateValue(unsigned int rootKey, const char *subkeyName, int index,
                      char *valueName, int *valueNameSize, unsigned char *valueData,
                      unsigned int *valueDataSize, int *valueType);
// Removes one value (used by tools and tests).
int RegRemoveValue(unsigned int rootKey, const char *subkeyName, const char *valueName);

// The store file in use now.
std::string RegistryStorePath(void);

// For the layer itself (COM numbers): the values that the store file holds
// under a key, without the synthesised SERIALCOMM entries. A DWORD's data is
// its 4 bytes little-endian; a text's data is the text without its zero.
struct RegStoredValue {
    std::string name;
    int type = REG_SZ;
    std::string data;
};
// False when the store has no such key.
bool RegReadStoredKey(unsigned int rootKey, const char *subkeyName,
                      std::vector<RegStoredValue> &values);
// The text of a store file and the keys it holds, in file order; for the
// layer and for checking the parser without a file.
struct RegStoredKey {
    unsigned int root = REGKEY_HKLM;
    std::string path;  // without leading or trailing backslashes
    std::vector<RegStoredValue> values;
};
// Reads the text of a store file into keys (keys named twice are merged,
// a value named twice keeps its first place and its last data). Never fails:
// returns false when something in the text could not be read (the store is
// damaged), and a text that does not begin with the header gives no keys.
bool RegParseStoreText(const std::string &text, std::vector<RegStoredKey> &keys);
// The text of a store file for keys, as the store writes it.
std::string RegFormatStoreText(const std::vector<RegStoredKey> &keys);

// Changes one key of the store in one locked read-modify-write: edit gets the
// key's values (empty for a new key) and returns false to leave the file as
// it is. Returns 0 or a registry error code.
int RegEditStoredKey(unsigned int rootKey, const char *subkeyName,
                     const std::function<bool(std::vector<RegStoredValue> &)> &edit);
