// The registry store: one text file in the registry export format.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Korvo\ZELK Access\FOSK]
//   "COM"=dword:00000001
//   "UNIT1"="text with \\ and \" escaped"
//
// Lines are written with CRLF and read with CRLF or LF. Keys and value names
// compare without regard to ASCII case; a key keeps the spelling it was
// created with and its values the order in which they were created.
//
// Reading never fails on a damaged file: lines that cannot be read are
// skipped, and a file that is not a registry file at all (wrong first line,
// larger than 4 MB, not a plain file, a read error part way) reads as empty.
// Writing is a read-modify-write under an flock on "system.reg.lock",
// through a temporary file that is synced and renamed over the store, so
// concurrent writers keep each other's values.
// Before a damaged file is replaced it is kept as "system.reg.bad".
//
// Text values cannot hold CR or LF (a value is one line); writing one fails
// with REG_ERR_BAD_ARGUMENT.
#include "registry.h"

#include "serialcomm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line of a store must equal this text exactly, letter case included, once a UTF-8 byte
// order mark and a trailing CR have been removed. formatStore writes the same constant, so
// changing it would make existing stores read as damaged.
constexpr const char *kHeader = "Windows Registry Editor Version 5.00";
// The limit is 4194304 bytes. readStoreFile tests it after adding each chunk, so a file of exactly
// this size is still accepted and one byte more is refused.
constexpr size_t kMaxStoreBytes = 4u * 1024u * 1024u;

using Key = RegStoredKey;

// The whole store in memory. Changes are made on this copy and written back as a complete file, so
// anything the parser skipped is absent from the next file written; damaged is what makes
// modifyStore keep the old file first.
struct Store {
    std::vector<Key> keys;
    bool damaged = false;  // something in the file could not be read
};

// Folds only A to Z and ignores the locale, so names compare the same way on every system. Bytes
// above 0x7F, such as those of accented letters, must match exactly.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameText(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool startsWithNoCase(const std::string &text, const std::string &prefix)
{
    return text.size() >= prefix.size() && sameText(text.substr(0, prefix.size()), prefix);
}

// Gives null for an unknown root, and validRoot relies on that. A new root needs an entry both
// here and in rootFromName, or its keys could be written but not read back.
const char *rootName(unsigned int root)
{
    switch (root) {
    case REGKEY_HKLM:
        return "HKEY_LOCAL_MACHINE";
    case REGKEY_HKCU:
        return "HKEY_CURRENT_USER";
    default:
        return nullptr;
    }
}

std::optional<unsigned int> rootFromName(const std::string &name)
{
    if (sameText(name, "HKEY_LOCAL_MACHINE"))
        return REGKEY_HKLM;
    if (sameText(name, "HKEY_CURRENT_USER"))
        return REGKEY_HKCU;
    return std::nullopt;
}

// Strips backslashes at both ends, so "\A\B\" becomes "A\B": b is 1, e is 3 and the length taken
// is 3. A path of backslashes alone becomes empty, which stands for the root itself. Doubled
// backslashes inside the path stay as they are.
std::string normalisedPath(const char *subkey)
{
    std::string p(subkey);
    size_t b = p.find_first_not_of('\\');
    if (b == std::string::npos)
        return {};
    size_t e = p.find_last_not_of('\\');
    return p.substr(b, e - b + 1);
}

bool isSerialComm(unsigned int root, const std::string &path)
{
    return root == REGKEY_HKLM && sameText(path, kSerialCommKey);
}

// --- parsing --------------------------------------------------------------

// A quoted text starting at s[i] == '"'; i ends behind the closing quote.
bool parseQuoted(const std::string &s, size_t &i, std::string &out)
{
    if (i >= s.size() || s[i] != '"')
        return false;
    ++i;
    out.clear();
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"')
            return true;
        if (c == '\\') {
            if (i >= s.size() || (s[i] != '\\' && s[i] != '"'))
                return false;
            c = s[i++];
        }
        out.push_back(c);
    }
    return false;  // no closing quote: a truncated line
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Stores the number lowest byte first whatever the byte order of the machine: 0x0000000A becomes
// the bytes 0A 00 00 00. dwordValue is the inverse.
std::string dwordData(unsigned int v)
{
    std::string d(4, '\0');
    for (int k = 0; k < 4; ++k)
        d[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return d;
}

unsigned int dwordValue(const std::string &d)
{
    unsigned int v = 0;
    // Data shorter than four bytes reads as if padded with zero bytes. The cast through unsigned
    // char matters where char is signed: without it a byte such as 0xFF would extend its sign over
    // the higher bytes.
    for (int k = 0; k < 4 && k < static_cast<int>(d.size()); ++k)
        v |= static_cast<unsigned int>(static_cast<unsigned char>(d[k])) << (8 * k);
    return v;
}

bool onlySpace(const std::string &s, size_t i)
{
    for (; i < s.size(); ++i)
        if (s[i] != ' ' && s[i] != '\t')
            return false;
    return true;
}

// "NAME"=dword:0000000a or "NAME"="text".
bool parseValueLine(const std::string &line, RegStoredValue &v)
{
    size_t i = 0;
    if (!parseQuoted(line, i, v.name))
        return false;
    if (i >= line.size() || line[i] != '=')
        return false;
    ++i;
    if (i < line.size() && line[i] == '"') {
        v.type = REG_SZ;
        return parseQuoted(line, i, v.data) && onlySpace(line, i);
    }
    static const std::string dw = "dword:";
    // For a line that ends right after the equals sign, i equals the line's size. compare accepts
    // that position and reports a mismatch, so the line is rejected without an exception.
    if (line.compare(i, dw.size(), dw) != 0)
        return false;
    i += dw.size();
    // Eight digits are required, and only blanks may follow them, so a ninth digit makes the line
    // unreadable. For "dword:0000000a" the loop shifts in eight digits and ends with 10.
    if (line.size() < i + 8)
        return false;
    unsigned int value = 0;
    for (size_t k = 0; k < 8; ++k) {
        int h = hexDigit(line[i + k]);
        if (h < 0)
            return false;
        value = (value << 4) | static_cast<unsigned int>(h);
    }
    if (!onlySpace(line, i + 8))
        return false;
    v.type = REG_DWORD;
    v.data = dwordData(value);
    return true;
}

// The pointer returned points into s.keys and is valid only until a key is added or removed,
// because the vector may then move its elements. Callers that add a key take a fresh pointer
// afterwards.
Key *findKey(Store &s, unsigned int root, const std::string &path)
{
    for (Key &k : s.keys)
        if (k.root == root && sameText(k.path, path))
            return &k;
    return nullptr;
}

RegStoredValue *findValue(std::vector<RegStoredValue> &values, const std::string &name)
{
    for (RegStoredValue &v : values)
        if (sameText(v.name, name))
            return &v;
    return nullptr;
}

// Works line by line with current as its only context: a key line selects the key, and the value
// lines after it go there. A bad line sets damaged and reading goes on, so the readable values
// around it survive.
Store parseStore(const std::string &text)
{
    Store s;
    size_t pos = 0;
    bool first = true;
    Key *current = nullptr;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // The last line counts even without a newline at its end; pos then moves to the end of the
        // text and the loop stops.
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            first = false;
            if (line.rfind("\xEF\xBB\xBF", 0) == 0)
                line.erase(0, 3);
            if (line != kHeader)
                return Store{{}, true};  // not a registry file at all
            continue;
        }
        if (onlySpace(line, 0))
            continue;
        // A zero byte would cut the path short, since it is passed on as a C string below, so a
        // line containing one is refused whole.
        if (line.find('\0') != std::string::npos) {
            s.damaged = true;
            continue;
        }
        if (line[0] == '[') {
            // Cleared before the key line is checked. If that line proves unreadable, the values
            // below it are skipped and do not land in the previous key.
            current = nullptr;
            // Always finds a character, because blank lines were passed over above and this line
            // starts with a bracket. A line holding only "[" gives position 0 and fails the next
            // test.
            size_t close = line.find_last_not_of(" \t");
            if (line[close] != ']') {
                s.damaged = true;
                continue;
            }
            std::string full = line.substr(1, close - 1);
            size_t bs = full.find('\\');
            std::optional<unsigned int> root = rootFromName(full.substr(0, bs));
            if (!root) {
                s.damaged = true;
                continue;
            }
            // A key line with no backslash names the root itself, which is kept as a key with an
            // empty path.
            std::string path = bs == std::string::npos ? std::string() : normalisedPath(full.c_str() + bs);
            // A key that appears twice in the file continues the first entry, so later lookups,
            // which stop at the first match, see the values of both.
            current = findKey(s, *root, path);
            if (!current) {
                s.keys.push_back(Key{*root, path, {}});
                current = &s.keys.back();
            }
            continue;
        }
        RegStoredValue v;
        if (!current || !parseValueLine(line, v)) {
            s.damaged = true;
            continue;
        }
        if (RegStoredValue *old = findValue(current->values, v.name)) {
            old->type = v.type;
            old->data = std::move(v.data);
        } else {
            current->values.push_back(std::move(v));
        }
    }
    return s;
}

// Escapes exactly the two characters that parseQuoted unescapes, so a\b is written as "a\\b" and
// comes back as a\b. The two functions must change together.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string formatStore(const Store &s)
{
    std::string out = std::string(kHeader) + "\r\n\r\n";
    for (const Key &k : s.keys) {
        const char *root = rootName(k.root);
        if (!root)  // no key of the store has another root
            continue;
        out += "[";
        out += root;
        if (!k.path.empty())
            out += "\\" + k.path;
        out += "]\r\n";
        for (const RegStoredValue &v : k.values) {
            out += quoted(v.name) + "=";
            if (v.type == REG_DWORD) {
                char hex[16];
                // Always gives eight digits, as parseValueLine demands. The text is 14 characters
                // and its zero, which fits in the 16 bytes.
                std::snprintf(hex, sizeof hex, "dword:%08x", dwordValue(v.data));
                out += hex;
            } else {
                out += quoted(v.data);
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

// --- the file -------------------------------------------------------------

// The raw bytes of the store; nullopt when there is no file. A file larger
// than the limit, one that is no plain file (a pipe, a folder) or one whose
// reading fails part way gives an empty text and sets unusable: what it holds
// is never taken for the whole store.
std::optional<std::string> readStoreFile(const std::string &path, bool &unusable)
{
    unusable = false;
    // Non-blocking, so that a pipe put in the store's place cannot hold the
    // program in open().
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only a missing file counts as no store. Other failures, such as missing permission, are
        // reported as unusable, so that modifyStore treats the file as existing and keeps a copy
        // before replacing it.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        unusable = true;  // there, but not for us to read
        return std::string();
    }
    struct stat st{};
    // The check is made on the open descriptor and not on the path, so it describes the very file
    // that is read next, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        unusable = true;
        return std::string();
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            unusable = true;
            text.clear();
            break;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > kMaxStoreBytes) {
            unusable = true;
            text.clear();
            break;
        }
    }
    ::close(fd);
    return text;
}

// Takes no lock. Writers replace the file by a rename, so a reader gets either the old file or the
// new one in full. A missing or zero-length file is an empty, undamaged store; an unusable one is
// empty and damaged.
Store loadStore(bool *existed = nullptr)
{
    bool unusable = false;
    std::optional<std::string> text = readStoreFile(RegistryStorePath(), unusable);
    if (existed)
        *existed = text.has_value();
    if (!text)
        return {};
    if (unusable)
        return Store{{}, true};
    if (text->empty())
        return {};
    return parseStore(*text);
}

// write may take only part of the data, so the loop continues from off until all of it is handed
// over. A result of zero counts as a failure, which keeps the loop from spinning forever.
bool writeAll(int fd, const std::string &data)
{
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself last through a power failure, since syncing the file does not cover its
// directory entry. Failures are ignored: by then the new store is already in place.
void syncDirectory(const std::filesystem::path &dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Holds the store's file lock for the life of the object.
class StoreLock {
public:
    // The lock sits on a separate file because the store itself is replaced by each write: a lock
    // on the old file would not stop a program that opens the new one. After construction the
    // caller must ask held().
    explicit StoreLock(const std::string &path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            return;
        // Another program holds it for one quick rewrite at most; give up
        // after ten seconds rather than hang on a stuck one.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Tries without blocking every 5 ms, since a blocking flock could not observe the time
        // limit. The limit uses the steady clock, so setting the system time neither shortens nor
        // extends it.
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) {
                ::close(fd_);
                // Marks the lock as not held and keeps the destructor from closing the descriptor
                // a second time.
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~StoreLock()
    {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Besides keeping threads in order, this protects the temporary file, whose name holds only the
// process id and is therefore the same for every thread. It is not recursive, so an edit callback
// must not call a function that writes the store.
std::mutex writeMutex;  // one writer at a time inside the process as well

// Read-modify-write of the whole store. edit returns false to write nothing.
int modifyStore(const std::function<bool(Store &)> &edit)
{
    std::lock_guard<std::mutex> guard(writeMutex);
    const std::filesystem::path file(RegistryStorePath());
    std::error_code ec;
    // The error is not tested here: without the directory the lock file cannot be opened, and the
    // held() check then reports the failure.
    std::filesystem::create_directories(file.parent_path(), ec);
    StoreLock lock(file.string() + ".lock");
    if (!lock.held())
        return REG_ERR_WRITE_FAILED;

    bool existed = false;
    // Loaded only once the lock is held. Reading earlier would let another program write in
    // between, and its values would be lost when this copy replaces the file.
    Store store = loadStore(&existed);
    if (!edit(store))
        return 0;

    if (existed && store.damaged) {
        // Keep what the user had: the damaged file stays as system.reg.bad.
        const std::string bad = file.string() + ".bad";
        ::unlink(bad.c_str());
        // The link gives the old file a second name, so the later rename replaces the main name
        // only and the old bytes live on under .bad. An earlier .bad is removed first because link
        // does not overwrite. Where linking fails the file is copied, and if that fails too,
        // nothing is replaced.
        if (::link(file.c_str(), bad.c_str()) != 0) {
            std::filesystem::copy_file(file, bad, std::filesystem::copy_options::overwrite_existing, ec);
            if (ec)
                return REG_ERR_WRITE_FAILED;
        }
    }

    // Lies in the same directory as the store, because rename is atomic only within one file
    // system.
    const std::string tmp = file.string() + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return REG_ERR_WRITE_FAILED;
    // The data must reach the disk before the rename; otherwise a crash could leave the store's
    // name on an empty or partial file.
    bool ok = writeAll(fd, formatStore(store)) && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write, and its own error also counts,
    // since some file systems report write errors only there.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return REG_ERR_WRITE_FAILED;
    }
    syncDirectory(file.parent_path());
    return 0;
}

bool validRoot(unsigned int root)
{
    return rootName(root) != nullptr;
}

// A key exists if it is stored itself or if one below it is: with only "A\B" stored, "A" exists
// too. The added backslash keeps "AB" from passing as a child of "A". The root always exists.
bool keyExists(const Store &s, unsigned int root, const std::string &path)
{
    if (path.empty())
        return true;
    const std::string below = path + "\\";
    for (const Key &k : s.keys)
        if (k.root == root && (sameText(k.path, path) || startsWithNoCase(k.path, below)))
            return true;
    return false;
}

// The values of a key as the programs see it (SERIALCOMM synthesised).
bool keyValues(unsigned int root, const std::string &path, std::vector<RegStoredValue> &out,
               int *subkeys = nullptr)
{
    Store s = loadStore();
    if (subkeys) {
        std::vector<std::string> names;
        const std::string below = path.empty() ? std::string() : path + "\\";
        for (const Key &k : s.keys) {
            // The size test passes over the key itself and leaves only those with something after
            // the prefix.
            if (k.root != root || k.path.size() <= below.size() || !startsWithNoCase(k.path, below))
                continue;
            std::string child = k.path.substr(below.size());
            // Cuts to the first component, so for "A" the stored keys "A\B" and "A\B\C" both give
            // "B" and count as one direct subkey.
            child = child.substr(0, child.find('\\'));
            bool seen = false;
            for (const std::string &n : names)
                seen = seen || sameText(n, child);
            if (!seen)
                names.push_back(child);
        }
        *subkeys = static_cast<int>(names.size());
    }
    // Handled before the existence test, so this key is always present, even when the store has no
    // entry for it. The stored values are handed over to be combined with the devices.
    if (isSerialComm(root, path)) {
        const Key *k = findKey(s, root, path);
        out = SerialCommValuesWith(k ? k->values : std::vector<RegStoredValue>());
        return true;
    }
    if (!keyExists(s, root, path))
        return false;
    out.clear();
    if (Key *k = findKey(s, root, path))
        out = k->values;
    return true;
}

// Reads through keyValues, so single values of the serial key come from the same combined list as
// the enumeration. The value is copied into found because the list ends with this function.
int findForRead(unsigned int root, const char *subkey, const char *name, RegStoredValue &found)
{
    if (!validRoot(root) || !subkey || !name)
        return REG_ERR_BAD_ARGUMENT;
    std::vector<RegStoredValue> values;
    if (!keyValues(root, normalisedPath(subkey), values))
        return REG_ERR_NO_KEY;
    RegStoredValue *v = findValue(values, name);
    if (!v)
        return REG_ERR_NO_VALUE;
    found = *v;
    return 0;
}

bool hasLineBreak(const char *text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

int writeValue(unsigned int root, const char *subkey, const char *name, int type, std::string data)
{
    // Line breaks in a name or path are refused as well as those in text, since each would split a
    // line of the file and damage it for the next reader.
    if (!validRoot(root) || !subkey || !name || hasLineBreak(name) || hasLineBreak(subkey))
        return REG_ERR_BAD_ARGUMENT;
    return RegEditStoredKey(root, subkey, [&](std::vector<RegStoredValue> &values) {
        if (RegStoredValue *v = findValue(values, name)) {
            v->type = type;  // a value keeps its place when it changes
            v->data = data;
        } else {
            values.push_back(RegStoredValue{name, type, data});
        }
        return true;
    });
}

// Reverses the four bytes: 0x12345678 becomes 0x78563412. Swapping twice restores the number, so
// reading and writing with the same bigEndian setting agree.
unsigned int swapBytes(unsigned int v)
{
    return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

} // namespace

bool RegParseStoreText(const std::string &text, std::vector<RegStoredKey> &keys)
{
    Store s = parseStore(text);
    keys = std::move(s.keys);
    return !s.damaged;
}

std::string RegFormatStoreText(const std::vector<RegStoredKey> &keys)
{
    return formatStore(Store{keys, false});
}

// Reads the environment afresh on each call, so a change of the variables takes effect at the next
// access. An empty variable counts as unset, and without HOME the path starts at the current
// directory.
std::string RegistryStorePath(void)
{
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char *home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".config";
    }
    return (base / "korvo" / "system.reg").string();
}

bool RegReadStoredKey(unsigned int rootKey, const char *subkeyName, std::vector<RegStoredValue> &values)
{
    if (!validRoot(rootKey) || !subkeyName)
        return false;
    Store s = loadStore();
    const std::string path = normalisedPath(subkeyName);
    values.clear();
    if (Key *k = findKey(s, rootKey, path)) {
        values = k->values;
        return true;
    }
    // A key known only through its subkeys gives true with no values.
    return keyExists(s, rootKey, path);
}

// The edit works on a copy of the values, and the key is created only after it has agreed, so a
// refused edit leaves no empty key behind. It runs under the store's locks, before this function
// returns, and should therefore be short.
int RegEditStoredKey(unsigned int rootKey, const char *subkeyName,
                     const std::function<bool(std::vector<RegStoredValue> &)> &edit)
{
    if (!validRoot(rootKey) || !subkeyName)
        return REG_ERR_BAD_ARGUMENT;
    const std::string path = normalisedPath(subkeyName);
    return modifyStore([&](Store &s) {
        Key *k = findKey(s, rootKey, path);
        std::vector<RegStoredValue> values;
        if (k)
            values = k->values;
        if (!edit(values))
            return false;
        if (!k) {
            s.keys.push_back(Key{rootKey, path, {}});
            k = &s.keys.back();
        }
        k->values = std::move(values);
        return true;
    });
}

int RegReadULong(unsigned int rootKey, const char *subkeyName, const char *valueName,
                 unsigned int *ulongData, int bigEndian)
{
    if (!ulongData)
        return REG_ERR_BAD_ARGUMENT;
    RegStoredValue v;
    int rc = findForRead(rootKey, subkeyName, valueName, v);
    if (rc != 0)
        return rc;
    // Does not convert between types: a number stored as text gives REG_ERR_WRONG_TYPE, and the
    // caller's variable is left unchanged.
    if (v.type != REG_DWORD || v.data.size() != 4)
        return REG_ERR_WRONG_TYPE;
    unsigned int value = dwordValue(v.data);
    *ulongData = bigEndian ? swapBytes(value) : value;
    return 0;
}

int RegWriteULong(unsigned int rootKey, const char *subkeyName, const char *valueName,
                  unsigned int ulongData, int bigEndian)
{
    return writeValue(rootKey, subkeyName, valueName, REG_DWORD,
                      dwordData(bigEndian ? swapBytes(ulongData) : ulongData));
}

int RegReadString(unsigned int rootKey, const char *subkeyName, const char *valueName,
                  unsigned char *stringBuffer, int bufferSize, unsigned int *realStringSize)
{
    if (!stringBuffer || bufferSize <= 0)
        return REG_ERR_BAD_ARGUMENT;
    RegStoredValue v;
    int rc = findForRead(rootKey, subkeyName, valueName, v);
    if (rc != 0)
        return rc;
    if (v.type != REG_SZ)
        return REG_ERR_WRONG_TYPE;
    const size_t needed = v.data.size() + 1;
    // Set before the size check, so a caller whose buffer is too small learns the size to try
    // next. For "COM3" it receives 5.
    if (realStringSize)
        *realStringSize = static_cast<unsigned int>(needed);
    if (needed > static_cast<size_t>(bufferSize))
        return REG_ERR_BUFFER_TOO_SMALL;
    std::memcpy(stringBuffer, v.data.c_str(), needed);
    return 0;
}

int RegWriteString(unsigned int rootKey, const char *subkeyName, const char *valueName,
                   const unsigned char *stringData)
{
    if (!stringData)
        return REG_ERR_BAD_ARGUMENT;
    const char *text = reinterpret_cast<const char *>(stringData);
    if (hasLineBreak(text))
        return REG_ERR_BAD_ARGUMENT;
    return writeValue(rootKey, subkeyName, valueName, REG_SZ, text);
}

int RegQueryInfoOnKey(unsigned int rootKey, const char *subkeyName, int *numberOfSubkeys,
                      int *numberOfValues, unsigned int *maxSubkeyNameLength,
                      unsigned int *maxValueNameLength, unsigned int *maxValueDataLength)
{
    if (!validRoot(rootKey) || !subkeyName)
        return REG_ERR_BAD_ARGUMENT;
    std::vector<RegStoredValue> values;
    int subkeys = 0;
    const std::string path = normalisedPath(subkeyName);
    if (isSerialComm(rootKey, path))
        RescanSerialPorts();  // a listing of the ports begins with the count
    if (!keyValues(rootKey, path, values, &subkeys))
        return REG_ERR_NO_KEY;
    size_t maxName = 0, maxData = 0;
    for (const RegStoredValue &v : values) {
        maxName = std::max(maxName, v.name.size());
        // Text counts its zero, matching what RegEnumerateValue needs for the data. Name lengths
        // do not, so a name buffer must be one byte larger than the reported maximum.
        maxData = std::max(maxData, v.type == REG_SZ ? v.data.size() + 1 : v.data.size());
    }
    if (numberOfSubkeys)
        *numberOfSubkeys = subkeys;
    if (numberOfValues)
        *numberOfValues = static_cast<int>(values.size());
    if (maxSubkeyNameLength)
        *maxSubkeyNameLength = 0;  // nobody asks; not tracked
    if (maxValueNameLength)
        *maxValueNameLength = static_cast<unsigned int>(maxName);
    if (maxValueDataLength)
        *maxValueDataLength = static_cast<unsigned int>(maxData);
    return 0;
}

// Each call loads the store anew, so an index refers to the state at that moment. If another
// writer removes a value during a listing, later values move up and one can be passed over.
int RegEnumerateValue(unsigned int rootKey, const char *subkeyName, int index, char *valueName,
                      int *valueNameSize, unsigned char *valueData, unsigned int *valueDataSize,
                      int *valueType)
{
    if (!validRoot(rootKey) || !subkeyName || index < 0)
        return REG_ERR_BAD_ARGUMENT;
    std::vector<RegStoredValue> values;
    if (!keyValues(rootKey, normalisedPath(subkeyName), values))
        return REG_ERR_NO_KEY;
    if (static_cast<size_t>(index) >= values.size())
        return REG_ERR_NO_MORE_ITEMS;
    const RegStoredValue &v = values[static_cast<size_t>(index)];
    std::string data = v.data;
    if (v.type == REG_SZ)
        data.push_back('\0');
    // Both buffers are checked before either is written.
    if (valueName && (!valueNameSize || v.name.size() + 1 > static_cast<size_t>(std::max(*valueNameSize, 0))))
        return REG_ERR_BUFFER_TOO_SMALL;
    if (valueData && (!valueDataSize || data.size() > *valueDataSize))
        return REG_ERR_BUFFER_TOO_SMALL;
    if (valueName)
        std::memcpy(valueName, v.name.c_str(), v.name.size() + 1);
    // The name length leaves out the zero while the data size includes it for text: name "COM1"
    // with text "x" gives 4 and 2. As the name size is in/out, it must be set to the buffer size
    // again before the next call.
    if (valueNameSize)
        *valueNameSize = static_cast<int>(v.name.size());
    if (valueData)
        std::memcpy(valueData, data.data(), data.size());
    if (valueDataSize)
        *valueDataSize = static_cast<unsigned int>(data.size());
    if (valueType)
        *valueType = v.type;
    return 0;
}

int RegRemoveValue(unsigned int rootKey, const char *subkeyName, const char *valueName)
{
    if (!validRoot(rootKey) || !subkeyName || !valueName)
        return REG_ERR_BAD_ARGUMENT;
    bool found = false;
    int rc = RegEditStoredKey(rootKey, subkeyName, [&](std::vector<RegStoredValue> &values) {
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const RegStoredValue &v) { return sameText(v.name, valueName); });
        // Returning false skips the rewrite, and the edit then still reports 0. The found flag is
        // what tells this case apart, and a missing key ends here too, as REG_ERR_NO_VALUE.
        if (it == values.end())
            return false;
        // Removing the last value leaves the key itself in the store, with no values.
        values.erase(it);
        found = true;
        return true;
    });
    if (rc != 0)
        return rc;
    return found ? 0 : REG_ERR_NO_VALUE;
}
