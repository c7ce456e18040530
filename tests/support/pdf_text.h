// The text of a printed PDF file, read back with pdftotext (the layout kept:
// blanks and empty lines stand as printed; "" when it cannot be read).
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

inline std::string pdfText(const std::string &pdf)
{
    const std::string cmd = "pdftotext -layout -nopgbrk '" + pdf + "' -";
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 4096> buf;
    size_t n;
    while (p && (n = fread(buf.data(), 1, buf.size(), p.get())) > 0)
        text.append(buf.data(), n);
    return text;
}
