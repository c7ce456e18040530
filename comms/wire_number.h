// The one reading of a number that a unit sent: a reply's value text, a
// register's value text, a field of a reply. Every parser of a reply goes
// through these, so that a text that is not a sound number is never taken
// as one.
//
// The form: blanks (space or tab) around at most, an optional sign, then
// decimal digits with at most one decimal point among them and at least one
// digit. Nothing else: no exponent, no hexadecimal, no "nan" or "inf", no
// comma, no other digits, no zero byte. Locale plays no part.
#pragma once

#include <optional>
#include <string_view>

// A decimal number in the form above, as a finite double; none otherwise
// (also when its magnitude is beyond the range of double).
std::optional<double> WireDecimal(std::string_view text);

// A decimal number in the form above that also fits a float: its value as a
// float, none otherwise.
std::optional<float> WireFloat(std::string_view text);

// A whole number in the form above without a decimal point, within
// [lowest, highest]; none otherwise.
std::optional<long long> WireInteger(std::string_view text, long long lowest, long long highest);

// The value text of a one-byte register: a whole number from 0 to 255.
std::optional<int> WireByte(std::string_view text);
