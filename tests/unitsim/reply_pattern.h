// Whole-answer patterns for the simulated units' replies.
#pragma once

// '#' a digit, '?' a digit or '-', '*' any run of bytes other than CR,
// anything else itself.
inline bool matches(const char *pat, const char *s)
{
    if (*pat == '\0')
        return *s == '\0';
    if (*pat == '*') {
        for (const char *p = s;; ++p) {
            if (matches(pat + 1, p))
                return true;
            if (*p == '\0' || *p == '\r')
                return false;
        }
    }
    if (*s == '\0')
        return false;
    bool digit = *s >= '0' && *s <= '9';
    bool ok = *pat == '#' ? digit : *pat == '?' ? (digit || *s == '-') : *pat == *s;
    return ok && matches(pat + 1, s + 1);
}
