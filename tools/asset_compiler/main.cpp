// zorblax-assets: builds the game's content directory from the text sources under content/:
// every art source becomes its set's BMP frame files, every sound source its WAV file, and the
// data files are copied as they are.
//
//   zorblax-assets --out DIR [--art SOURCE.txt...] [--sound SOURCE.txt...] [--data FILE...]
//   zorblax-assets icon SOURCE.txt SIZE OUT.png|OUT.h|OUT.ico
//
// The set named NAME in the sprite list comes from art source NAME.txt; frame k is written to
// DIR/art/NAMEk.bmp. Sound source NAME.txt is written to DIR/sound/NAME.wav. The icon form
// draws an art source's first frame as a SIZE x SIZE icon, as a PNG file or as a C++ header,
// or as a Windows icon file holding it at each of 16, 32, 48 and 256 pixels up to SIZE.
// Faults are reported as "FILE:LINE: message" and make the exit status 1.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "art_source.h"
#include "bmp_writer.h"
#include "icon.h"
#include "platform/internal/files.h"
#include "platform/internal/synth.h"
#include "platform/internal/wav.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  fs::path out;
  std::vector<fs::path> art;
  std::vector<fs::path> sound;
  std::vector<fs::path> data;
};

bool parse_options(int argc, char** argv, Options& options) {
  std::vector<fs::path>* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      options.out = argv[++i];
      list = nullptr;
    } else if (arg == "--art") {
      list = &options.art;
    } else if (arg == "--sound") {
      list = &options.sound;
    } else if (arg == "--data") {
      list = &options.data;
    } else if (list != nullptr) {
      list->emplace_back(arg);
    } else {
      return false;
    }
  }
  return !options.out.empty();
}

// Reads a source whole; on a fault prints "SOURCE:0: cannot read the file: why".
bool read_text(const fs::path& path, std::string& text) {
  const FileRefusal refusal = read_regular_file(path.string(), text);
  if (refusal == FileRefusal::kNone) return true;
  std::fprintf(stderr, "%s:0: cannot read the file: %s\n", path.string().c_str(),
               describe_file_refusal(refusal).c_str());
  return false;
}

bool write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool read_art(const fs::path& source, ArtSource& art) {
  std::string text;
  if (!read_text(source, text)) return false;
  std::string error;
  if (!parse_art_source(source.string(), text, art, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

// The sizes a Windows icon file holds, up to the largest asked for: those Explorer and the
// taskbar show.
constexpr int kIcoSizes[] = {16, 32, 48, 256};

bool write_icon_file(const ArtSource& art, const fs::path& source, int size, const fs::path& out) {
  if (out.extension() == ".ico") {
    std::vector<IconImage> images;
    for (const int side : kIcoSizes) {
      if (side > size) break;
      images.push_back({side, render_icon(art, 0, side)});
      if (images.back().pixels.empty()) images.pop_back();
    }
    return write_icon_ico(images, out.string());
  }
  const std::vector<uint32_t> icon = render_icon(art, 0, size);
  return out.extension() == ".h"
             ? write_icon_header(icon, size, source.filename().string(), out.string())
             : write_icon_png(icon, size, out.string());
}

int make_icon(const fs::path& source, const std::string& size_text, const fs::path& out) {
  ArtSource art;
  if (!read_art(source, art)) return 1;
  const int size = std::atoi(size_text.c_str());
  const std::vector<uint32_t> icon =
      size > 0 && size <= 1024 ? render_icon(art, 0, size) : std::vector<uint32_t>{};
  if (icon.empty()) {
    std::fprintf(stderr, "%s:0: the frame does not fit an icon of %s pixels\n",
                 source.string().c_str(), size_text.c_str());
    return 1;
  }
  if (!write_icon_file(art, source, size, out)) {
    std::fprintf(stderr, "%s:0: cannot write %s\n", source.string().c_str(), out.string().c_str());
    return 1;
  }
  return 0;
}

// Compiles one source; the names of the files written are added to `written`.
bool compile_art(const fs::path& source, const fs::path& art_dir, std::set<fs::path>& written) {
  ArtSource art;
  if (!read_art(source, art)) return false;
  const std::string name = source.stem().string();
  for (size_t k = 0; k < art.frames.size(); ++k) {
    const fs::path target = art_dir / (name + std::to_string(k) + ".bmp");
    if (!write_bytes(target, encode_bmp(art, k))) {
      std::fprintf(stderr, "%s:%d: cannot write %s\n", source.string().c_str(), art.frames[k].line,
                   target.string().c_str());
      return false;
    }
    written.insert(target.filename());
  }
  return true;
}

bool compile_sound(const fs::path& source, const fs::path& sound_dir, std::set<fs::path>& written) {
  std::string text;
  if (!read_text(source, text)) return false;
  SoundSource sound;
  std::string error;
  if (!parse_sound_source(source.string(), text, sound, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  const std::vector<int16_t> samples = render_sound(sound);
  const fs::path target = sound_dir / (source.stem().string() + ".wav");
  if (!write_bytes(target, encode_wav(samples.data(), samples.size(), 1, kSoundRate))) {
    std::fprintf(stderr, "%s:0: cannot write %s\n", source.string().c_str(),
                 target.string().c_str());
    return false;
  }
  written.insert(target.filename());
  return true;
}

// A renamed or shortened set, or a renamed sound, must not leave its old files behind for the
// game to load.
void remove_stale_files(const fs::path& dir, const char* extension,
                        const std::set<fs::path>& written) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const fs::path name = entry.path().filename();
    if (entry.path().extension() == extension && written.count(name) == 0) {
      fs::remove(entry.path(), error);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "icon") return make_icon(argv[2], argv[3], argv[4]);
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fputs(
        "usage: zorblax-assets --out DIR [--art SOURCE.txt...] [--sound SOURCE.txt...] "
        "[--data FILE...]\n",
        stderr);
    return 2;
  }
  const fs::path art_dir = options.out / "art";
  const fs::path sound_dir = options.out / "sound";
  const fs::path data_dir = options.out / "data";
  std::error_code error;
  fs::create_directories(art_dir, error);
  fs::create_directories(sound_dir, error);
  fs::create_directories(data_dir, error);

  bool ok = true;
  std::set<fs::path> written;
  for (const fs::path& source : options.art) ok = compile_art(source, art_dir, written) && ok;
  if (ok) remove_stale_files(art_dir, ".bmp", written);
  std::set<fs::path> sounds_written;
  for (const fs::path& source : options.sound) {
    ok = compile_sound(source, sound_dir, sounds_written) && ok;
  }
  if (ok) remove_stale_files(sound_dir, ".wav", sounds_written);

  // Data files are copied as they are, read whole as the sources are so that a pipe or a
  // directory given by mistake is named as what it is.
  for (const fs::path& file : options.data) {
    std::string bytes;
    if (!read_text(file, bytes)) {
      ok = false;
    } else if (!write_bytes(data_dir / file.filename(),
                            std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
      std::fprintf(stderr, "%s:0: cannot copy to %s\n", file.string().c_str(),
                   data_dir.string().c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
