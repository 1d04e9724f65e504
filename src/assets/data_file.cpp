// The one reader of the game's text data files: splits a file into tokens, passes over comment
// tokens and turns the start of a token into a number, so every loader reads its file the same
// way and a broken file can only ever yield empty tokens and zeros.
#include "assets/data_file.h"

#include <cstdlib>

#include "assets/rounding.h"
#include "platform/platform.h"

DataFile::DataFile(std::string_view game_path) : file_(open_game_file(game_path, "rb")) {}

DataFile::DataFile(std::FILE* file) : file_(file) {}

DataFile::~DataFile() {
  if (file_ != nullptr) std::fclose(file_);
}

int DataFile::get() {
  if (pushed_ != EOF) {
    const int c = pushed_;
    pushed_ = EOF;
    return c;
  }
  if (file_ == nullptr) {
    ended_ = true;
    return EOF;
  }
  const int c = std::fgetc(file_);
  if (c == EOF) ended_ = true;
  return c;
}

void DataFile::unget(int c) {
  pushed_ = c;
}

namespace {

bool is_blank(int c) {
  return c == ' ' || c == '\t';
}

// After a CR the line end may go on with an LF; anything else begins the next token. At the end
// of the file there is nothing to give back.
void finish_line_end(DataFile& file) {
  const int c = file.get();
  if (c != '\n' && c != EOF) file.unget(c);
}

// The text between quotes, commas and blanks included. After the closing quote the blanks up to
// a separator are dropped, so a quoted name may stand before its comma with spaces in between.
std::string read_quoted_token(DataFile& file) {
  std::string token;
  for (;;) {
    const int c = file.get();
    if (c == EOF || c == '\n') return token;
    if (c == '\r') {
      finish_line_end(file);
      return token;
    }
    if (c == '"') break;
    token.push_back(static_cast<char>(c));
    if (token.size() == kMaxTokenLength) return token;
  }
  int c = file.get();
  while (is_blank(c)) c = file.get();
  if (c == '\r') {
    finish_line_end(file);
  } else if (c != ',' && c != '\n' && c != EOF) {
    file.unget(c);
  }
  return token;
}

// Everything up to a comma or a line end, blanks before the separator included: names keep the
// spaces that stand before their comma.
std::string read_plain_token(DataFile& file, int c) {
  std::string token;
  for (;;) {
    if (c == EOF || c == ',' || c == '\n') return token;
    if (c == '\r') {
      finish_line_end(file);
      return token;
    }
    token.push_back(static_cast<char>(c));
    if (token.size() == kMaxTokenLength) return token;
    c = file.get();
  }
}

std::string read_token(DataFile& file) {
  int c = file.get();
  while (is_blank(c) || c == '\r' || c == '\n') c = file.get();
  if (c == EOF) return {};
  if (c == '"') return read_quoted_token(file);
  return read_plain_token(file, c);
}

bool is_comment(const std::string& token) {
  return token.size() >= 2 && token.starts_with("//");
}

int radix_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// "&H1F", "&O17", "&B101": accumulated in a signed 32-bit integer that wraps, so that eight hex
// digits write any 32-bit pattern and "&HFFFFFFFF" reads -1. A character that is not a digit of
// the radix ends the number, so "&H1F // mask" still reads 31.
double parse_radix_number(std::string_view digits, int radix) {
  uint32_t value = 0;
  for (const char c : digits) {
    const int digit = radix_digit(c);
    if (digit >= radix) break;
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the longest beginning of the text shaped like a decimal number, blanks before
// it included; 0 when it has no digit.
size_t decimal_number_length(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Only the decimal shape is handed to strtod, so "0x1A", "inf" and "nan" never reach its
// extended syntax and read as 0.
double parse_decimal_number(std::string_view text) {
  const size_t length = decimal_number_length(text);
  if (length == 0) return 0;
  const std::string number(text.substr(0, length));
  return std::strtod(number.c_str(), nullptr);
}

// The radix of a token that opens with "&H", "&O" or "&B"; 0 for any other.
int radix_of(std::string_view text) {
  if (text.size() < 2 || text[0] != '&') return 0;
  switch (text[1]) {
    case 'H':
    case 'h':
      return 16;
    case 'O':
    case 'o':
      return 8;
    case 'B':
    case 'b':
      return 2;
    default:
      return 0;
  }
}

// The token after its leading spaces.
std::string_view number_text(std::string_view token) {
  size_t i = 0;
  while (i < token.size() && token[i] == ' ') ++i;
  return token.substr(i);
}

}  // namespace

std::string next_data_token(DataFile& file) {
  std::string token = read_token(file);
  while (is_comment(token)) token = read_token(file);
  ++file.tokens_read_;
  return token;
}

double parse_number(std::string_view token) {
  const std::string_view text = number_text(token);
  if (!text.empty() && text[0] == '&') {
    const int radix = radix_of(text);
    return radix == 0 ? 0 : parse_radix_number(text.substr(2), radix);
  }
  return parse_decimal_number(text);
}

bool begins_with_number(std::string_view token) {
  const std::string_view text = number_text(token);
  if (!text.empty() && text[0] == '&') return radix_of(text) != 0;
  return decimal_number_length(text) != 0;
}

int32_t next_data_integer(DataFile& file) {
  return round_half_even(parse_number(next_data_token(file)));
}
