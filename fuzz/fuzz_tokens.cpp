// Fuzzes the data-file token reader with the number reader behind it: any bytes must split into
// bounded tokens without comments, and every token must read as a number and round safely.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "assets/data_file.h"
#include "assets/rounding.h"

namespace {

void check_number(std::string_view text) {
  const double value = parse_number(text);
  (void)round_half_even(value);
  (void)round_to_float(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // fmemopen refuses an empty buffer; an unopened reader reads as empty just the same.
  std::FILE* memory = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "r") : nullptr;
  DataFile file(memory);
  size_t tokens = 0;
  for (;;) {
    const std::string token = next_data_token(file);
    if (token.size() > kMaxTokenLength) __builtin_trap();
    if (token.starts_with("//")) __builtin_trap();
    check_number(token);
    if (token.empty() && file.at_end()) break;
    // Every token but the last empty one uses up at least one byte.
    if (++tokens > size) __builtin_trap();
  }
  check_number(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
