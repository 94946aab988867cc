#pragma once
// ASCII letters without regard to case, as SQLite's NOCASE and the old
// programs' name comparisons take them: only A-Z fold, every other byte (Thai
// in UTF-8 or code page 874 included) stays as it is.
namespace platform {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace platform
