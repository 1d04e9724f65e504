// Reading the game's text data files: a flat sequence of tokens separated by commas and line
// ends, comment tokens beginning with "//", and numbers read from the start of a token.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// One open data file with a push-back of one character. A file that cannot be opened reads
// as an empty file. Closed when it goes out of scope.
class DataFile {
 public:
  explicit DataFile(std::string_view game_path);
  // Takes over a file that is already open (the developer tool reads files by host path, and
  // tests and fuzzers read from memory); nullptr reads as an empty file.
  explicit DataFile(std::FILE* file);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Next character, or EOF.
  int get();
  // Gives one character back; the next get() returns it.
  void unget(int c);
  // True once the file has run out and nothing is pushed back: every further token is empty.
  bool at_end() const { return ended_ && pushed_ == EOF; }
  // Tokens next_data_token has handed out so far, comments not counted: the place of the last
  // one, counted from 1, for a reader that reports where a value stood.
  int64_t tokens_read() const { return tokens_read_; }

 private:
  friend std::string next_data_token(DataFile& file);

  std::FILE* file_ = nullptr;
  int pushed_ = EOF;
  bool ended_ = false;
  int64_t tokens_read_ = 0;
};

inline constexpr size_t kMaxTokenLength = 4096;

// The next token that is not a comment token; "" at end of file.
std::string next_data_token(DataFile& file);

// The number the token begins with (decimal, or &H/&O/&B radix); 0 when it begins with none.
double parse_number(std::string_view token);
// Whether the token begins with a number parse_number reads, rather than being text that reads
// as 0.
bool begins_with_number(std::string_view token);

// The next token's number as the whole numbers of the data files are read: rounded half to
// even and saturated at the 32-bit range.
int32_t next_data_integer(DataFile& file);
