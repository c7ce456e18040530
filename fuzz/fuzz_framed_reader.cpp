// The framed reader fed byte by byte, checked against a plain model of the
// frame (start character within 50 bytes, body up to maxLen bytes, carriage
// return), and the raw reader's judgement of a read.
//
// Input: byte 0 picks maxLen (and, for a few values, another start
// character), bytes 1 to 8 give a raw read's count and last error, the rest
// is the line as it arrives.
#include "comms.h"
#include "serial.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

int readInt(const std::uint8_t *p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<int>(v);
}

// A count or an error of the platform: mostly the values that matter.
int pick(int raw)
{
    static const int interesting[] = {0, 1, 300, -1, -4, RS232_TIMEOUT, RS232_NO_FRAME, -2, 299};
    unsigned sel = static_cast<unsigned>(raw) & 0xFu;
    return sel < std::size(interesting) ? interesting[sel] : raw;
}

void rawJudgement(int count, int lastError)
{
    RawReadVerdict v = JudgeRawRead(count, lastError);
    if (count < 0) {
        check(v.result == -1 && v.popup && v.status == lastError);
    } else if (count == 0 && lastError == RS232_TIMEOUT) {
        check(v.result == 0 && !v.popup);
    } else if (count > 0 && (lastError == RS232_TIMEOUT || lastError == 0)) {
        check(v.result == 1 && !v.popup);
    } else {
        check(v.result == RS232_UNEXPECTED_READ_STATE && v.popup &&
              v.status == RS232_UNEXPECTED_READ_STATE);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int sel = data[0];
    // 0..300 mostly, with the values around the edges; a few bytes try
    // lengths beyond the buffer, which the reader holds to it.
    int maxLen = sel <= 250 ? sel * 300 / 250 : (sel == 251 ? 299 : sel == 252 ? 1 : sel == 253 ? -5 : 1000);
    const char start = sel == 254 ? '#' : ';';
    ++data;
    --size;
    if (size >= 8) {
        rawJudgement(pick(readInt(data)), pick(readInt(data + 4)));
        data += 8;
        size -= 8;
    }

    std::array<char, MSG_RX_SIZE> buffer{};
    FrameScan scan;
    scan.startChar = start;
    scan.maxLen = maxLen;
    FrameStep step = FrameStep::More;
    std::size_t fed = 0;
    while (step == FrameStep::More && fed < size)
        step = FrameReaderStep(scan, buffer, static_cast<char>(data[fed++]));

    // The model: the first start character among the first 50 bytes, then
    // the body up to a carriage return within the allowed bytes.
    const int allowed = maxLen < 0 ? 0 : (maxLen > MSG_RX_SIZE ? MSG_RX_SIZE : maxLen);
    std::size_t s = 0;
    while (s < size && s < 50 && static_cast<char>(data[s]) != start)
        ++s;
    if (s == 50) {
        check(step == FrameStep::NoFrame && fed == 50 && !scan.framed);
        check(buffer[0] == static_cast<char>(data[49]));
        return 0;
    }
    if (s >= size) {  // the line ended before a frame or a verdict
        check(step == FrameStep::More && !scan.framed && fed == size);
        return 0;
    }
    check(scan.framed);
    std::size_t cr = s + 1;
    while (cr < size && cr - (s + 1) < static_cast<std::size_t>(allowed) && data[cr] != '\r')
        ++cr;
    const std::size_t body = cr - (s + 1);
    if (body == static_cast<std::size_t>(allowed)) {
        check(step == FrameStep::NoFrame);
        check(std::memcmp(buffer.data(), data + s + 1, body) == 0);
    } else if (cr >= size) {
        check(step == FrameStep::More && fed == size);
    } else {
        check(step == FrameStep::Done && scan.length == static_cast<int>(body) && fed == cr + 1);
        check(std::memcmp(buffer.data(), data + s + 1, body) == 0 && buffer[body] == '\r');
        for (std::size_t i = body + 1; i < buffer.size(); ++i)
            check(buffer[i] == 0);
    }
    // Once done the reader takes no further byte into the buffer.
    if (step != FrameStep::More) {
        std::array<char, MSG_RX_SIZE> before = buffer;
        FrameStep again = FrameReaderStep(scan, buffer, '\r');
        (void)again;
        if (step == FrameStep::NoFrame && scan.framed)
            check(buffer == before);
    }
    return 0;
}
