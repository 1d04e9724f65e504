// The BMP reader behind load_bmp, with the reason for every refusal, so the developer tool can
// tell a modder why a frame file was turned away while the game only hears yes or no.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class BmpFault {
  kNone,
  kCannotOpen,    // the file is missing or cannot be opened for reading
  kNotAFile,      // a directory, a pipe, a device... (value: its FileRefusal)
  kNotBmp,        // no "BM" signature
  kShortHeader,   // the file ends inside its 54 bytes of headers
  kHeaderSize,    // an information header other than the 40-byte one
  kBitsPerPixel,  // not 1, 4, 8, 24 or 32
  kCompressed,    // any compression but none
  kTopDown,       // a negative height: rows stored from the top down
  kTooLarge,      // wider or taller than the 16 bits an image header holds
  kSlotTooSmall,  // the image would not fit the slot it is read into
};

struct BmpOutcome {
  BmpFault fault = BmpFault::kNone;
  uint32_t value = 0;  // the offending header field, where there is one
  uint32_t width = 0;  // the header's width and height, once read
  uint32_t height = 0;
  uint32_t rows_read = 0;  // fewer than height when the file ends early
};

// Checks everything but the slot: kNone means a file of the kind the game reads.
BmpOutcome inspect_bmp(const std::string& host_file);

// Reads the file into the slot. On any fault the slot is left exactly as it was; a file that
// ends early still loads, with the rows it lacks left as they were.
BmpOutcome read_bmp(const std::string& host_file, uint32_t* slot, size_t slot_words);

// One line for a person: "not a BMP file", "unsupported header size 108", ...
std::string describe_bmp_fault(const BmpOutcome& outcome);
