// zorblax-tool bmp: decodes one frame file with the game's own BMP reader and writes it as a
// PAM image, so a modder sees exactly the pixels the game would draw, or why it refuses them.
#include <cstdio>
#include <vector>

#include "platform/internal/bmp.h"
#include "platform/platform.h"
#include "zorblax_tool/commands.h"

namespace {

// Frames are sized from their own header, as frame 0 of a set is; anything past this is no
// sprite for a 320 x 240 screen and most likely a damaged header.
constexpr uint32_t kMaxSide = 4096;

int refuse(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "zorblax-tool bmp: %s: %s\n", file.c_str(), reason.c_str());
  return 1;
}

void write_pam(const std::vector<uint32_t>& slot) {
  const uint32_t width = image_width(slot.data());
  const uint32_t height = image_height(slot.data());
  std::printf("P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width,
              height);
  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<size_t>(width) * height * 4);
  for (size_t i = 1; i <= static_cast<size_t>(width) * height; ++i) {
    const uint32_t pixel = slot[i];
    bytes.push_back(static_cast<unsigned char>(pixel >> 16));
    bytes.push_back(static_cast<unsigned char>(pixel >> 8));
    bytes.push_back(static_cast<unsigned char>(pixel));
    bytes.push_back(static_cast<unsigned char>(pixel >> 24));
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace

int run_bmp(const Args& args) {
  if (args.size() != 1) {
    std::fputs("usage: zorblax-tool bmp FILE\n", stderr);
    return 2;
  }
  const std::string& file = args[0];
  const BmpOutcome header = inspect_bmp(file);
  if (header.fault != BmpFault::kNone) return refuse(file, describe_bmp_fault(header));
  if (header.width == 0 || header.height == 0 || header.width > kMaxSide ||
      header.height > kMaxSide) {
    return refuse(file, "frame size " + std::to_string(header.width) + " x " +
                            std::to_string(header.height) + " refused");
  }
  std::vector<uint32_t> slot(static_cast<size_t>(header.width) * header.height + 1, 0u);
  const BmpOutcome read = read_bmp(file, slot.data(), slot.size());
  if (read.fault != BmpFault::kNone) return refuse(file, describe_bmp_fault(read));
  if (read.rows_read < read.height) {
    std::fprintf(stderr, "zorblax-tool bmp: %s: warning: file ends after %u of %u rows\n",
                 file.c_str(), read.rows_read, read.height);
  }
  write_pam(slot);
  return 0;
}
