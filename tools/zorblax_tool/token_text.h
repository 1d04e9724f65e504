// How the tool shows a data-file token: bytes a terminal could not show, the backslash and the
// brackets that mark a token's ends are written as \xNN, so every byte of the token is visible.
#pragma once

#include <cstdio>
#include <string>

inline std::string escape_token(const std::string& token) {
  std::string out;
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '\\' || c == '[' || c == ']') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out;
}
