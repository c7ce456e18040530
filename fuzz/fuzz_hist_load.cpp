// The load of hist.dat: the line reader with its 100-character limit, NUL
// bytes, CR LF and lone CR, huge lines. The input is written to a file in
// /dev/shm (the working folder when there is none), read with the loader the
// history uses, and compared with a plain model of the lines.
#include "fileio.h"
#include "histbuf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

const std::string &scratchFile()
{
    static const std::string path = [] {
        std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : ".";
        return dir + "/korvo-fuzz-hist-" + std::to_string(getpid()) + ".dat";
    }();
    return path;
}

bool writeFile(const std::uint8_t *data, std::size_t size)
{
    int fd = ::open(scratchFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t off = 0;
    while (off < size) {
        ssize_t n = ::write(fd, data + off, size - off);
        if (n <= 0)
            break;
        off += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return off == size;
}

// The lines by the rule: lines end with LF, a CR right before the LF or the
// end of the file is no part of the line, the first 100 characters are kept,
// NUL bytes become blanks, at most HIST_LOAD_LIMIT lines.
std::vector<std::string> modelLines(const std::uint8_t *data, std::size_t size, bool &whole)
{
    std::vector<std::string> lines;
    whole = true;
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t end = pos;
        while (end < size && data[end] != '\n')
            ++end;
        std::string line(reinterpret_cast<const char *>(data) + pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 100)
            line.resize(100);
        for (char &c : line)
            if (c == '\0') {
                c = ' ';
                whole = false;
            }
        if (lines.size() == static_cast<std::size_t>(HIST_LOAD_LIMIT)) {
            whole = false;
            break;
        }
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!writeFile(data, size))
        return 0;
    int fh = OpenFile(scratchFile().c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    check(fh > 0);
    std::vector<std::string> lines;
    bool whole = LoadHistLines(fh, [&](const std::string &line) { lines.push_back(line); });
    CloseFile(fh);
    // Gone after each input: the fuzzer may end the program without the
    // destructors of statics.
    std::remove(scratchFile().c_str());

    bool modelWhole = true;
    std::vector<std::string> model = modelLines(data, size, modelWhole);
    check(whole == modelWhole);
    check(lines == model);
    return 0;
}
