// The developer tool's `tokens` and `bmp` commands, whose output formats other checks read as
// they stand: one bracketed token and its number a line, and a PAM image on standard output;
// `sheet`, whose picture of the shipped art is the one the README shows; the refusal of every
// command that reads content to run anywhere else; and the manual page of each command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_command.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";
// BMP files the build writes with ImageMagick, each beside its picture as RGB triples.
const fs::path kBmpFiles = fs::path(ZORBLAX_BMP_FILES);

std::string scratch_file(const ScratchDir& dir, const std::string& name, const std::string& bytes) {
  std::string path = dir.file(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TokensCommand, PrintsEachTokenWithItsNumber) {
  struct Case {
    const char* bytes;
    const char* expected;
  };
  const Case cases[] = {
      {"5 // five,ship  ,&H1F", "[5 // five] 5\n[ship  ] 0\n[&H1F] 31\n"},
      // An empty token in the middle is printed; the one at the end of the file is not.
      {"1,,2\r\n", "[1] 1\n[] 0\n[2] 2\n"},
      {"// only a comment\n", ""},
      {"\"a, b\",1.5e1\n-0.5", "[a, b] 0\n[1.5e1] 15\n[-0.5] -0.5\n"},
      // Bytes a terminal could not show, and the bracket and escape characters themselves.
      {"a\\b,[x],\t\x01\xff", "[a\\x5Cb] 0\n[\\x5Bx\\x5D] 0\n[\\x01\\xFF] 0\n"},
      {"0.1", "[0.1] 0.10000000000000001\n"},
  };
  const ScratchDir scratch("tool");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const RunResult result =
        run_command({kTool, "tokens", scratch_file(scratch, "t.txt", c.bytes)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.expected);
  }
}

// The error names the file as it was given: every argument reaches the program as it is, with
// nothing a shell or Windows' command line would split, quote or expand.
TEST(TokensCommand, MissingFileIsAnErrorNamingIt) {
  for (const std::string name :
       {"/nonexistent/zorblax/file.txt", "/nonexistent/two words.txt", "/nonexistent/q\"uote",
        "/nonexistent/back\\\"slash", "/nonexistent/trailing\\", "$HOME 'single' `x` *", ""}) {
    SCOPED_TRACE(name);
    const RunResult result = run_command({kTool, "tokens", name});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output.rfind("zorblax-tool: cannot open '" + name + "': ", 0), 0u)
        << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
  }
}

TEST(BmpCommand, WritesThePictureAsPam) {
  const ScratchDir scratch("tool");
  const fs::path pam = scratch.path() / "rgb24.pam";
  const RunResult result =
      run_command({kTool, "bmp", (kBmpFiles / "rgb24_big.bmp").string()}, streams_to(pam.string()));
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string image = slurp(pam);
  const std::string header =
      "P7\nWIDTH 127\nHEIGHT 64\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  ASSERT_EQ(image.substr(0, header.size()), header);
  // The reference holds the same picture as RGB triples, top row first.
  const std::string reference = slurp(kBmpFiles / "rgb24_big.rgb");
  const std::string pixels = image.substr(header.size());
  constexpr size_t kPixels = size_t{127} * 64;
  ASSERT_EQ(pixels.size(), kPixels * 4);
  ASSERT_EQ(reference.size(), kPixels * 3);
  for (size_t i = 0; i < kPixels; ++i) {
    ASSERT_EQ(pixels.substr(i * 4, 3), reference.substr(i * 3, 3)) << "pixel " << i;
    ASSERT_EQ(pixels[i * 4 + 3], '\0') << "pixel " << i;
  }
}

TEST(BmpCommand, RefusesWhatTheGameRefusesWithAReason) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"refused_rgb565.bmp", "unsupported header size 124"},
      {"refused_rle8.bmp", "compressed BMP"},
  };
  const ScratchDir scratch("tool");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = scratch_file(scratch, "refused.out", "");
    const std::string err = scratch_file(scratch, "refused.err", "");
    const RunResult result =
        run_command({kTool, "bmp", (kBmpFiles / c.file).string()}, streams_to(out, err));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(slurp(out), "");
    const std::string message = slurp(err);
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  const RunResult text = run_command({kTool, "bmp", scratch_file(scratch, "x.bmp", "hello")});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.output.find("not a BMP file"), std::string::npos) << text.output;
}

// The sheet draws its labels with the game's own font lookup and saves through the scripted
// platform's writer; the README's picture was drawn by it from the same content, so any drift
// in the art, the layout, the glyphs or the writer shows here.
TEST(SheetCommand, DrawsTheShippedArtAsTheReadmeShowsIt) {
  const ScratchDir scratch("tool");
  const fs::path sheet = scratch.path() / "sheet.png";
  // The tests run in the built content directory.
  const RunResult result = run_command({kTool, "sheet", ".", sheet.string()});
  ASSERT_EQ(result.status, 0) << result.output;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> drawn;
  ASSERT_TRUE(read_png(sheet.string(), width, height, drawn));
  int readme_width = 0;
  int readme_height = 0;
  std::vector<uint8_t> readme;
  ASSERT_TRUE(read_png(std::string(ZORBLAX_SOURCE_DIR) + "/docs/sprites.png", readme_width,
                       readme_height, readme));
  EXPECT_EQ(width, readme_width);
  EXPECT_EQ(height, readme_height);
  EXPECT_TRUE(drawn == readme) << "the sheet differs from docs/sprites.png";
  fs::remove(sheet);
}

// A directory that looks half like content (a data folder, a script) but has no sprite list:
// each command that reads content names what is missing and how to point it at content, in one
// line on stderr, with the usage status, and reads nothing.
TEST(ContentCommands, RefuseADirectoryWithoutTheSpriteList) {
  const ScratchDir scratch("tool");
  fs::create_directories(scratch.path() / "data");
  scratch_file(scratch, "data/weapon.txt", "1\n");
  scratch_file(scratch, "s.script", "0.5 end\n");
  const std::string dir = scratch.path().string();
  struct Case {
    const char* where;  // "" for the scratch directory, else the directory to run in
    std::vector<std::string> args;
    const char* pointer;  // how the line says to point the command at content
  };
  const Case cases[] = {
      {"", {"replay", "s.script", "--trace", "t.txt"}, "run it in one"},
      {"", {"playtest", "--seeds", "1"}, "run it in one"},
      {"", {"check"}, "zorblax-tool check DIR"},
      // From the built content directory, the named directory is the one read.
      {ZORBLAX_BINARY_DIR "/content", {"check", dir}, "zorblax-tool check DIR"},
      {ZORBLAX_BINARY_DIR "/content", {"check", "/nonexistent/zorblax"}, "zorblax-tool check DIR"},
  };
  for (const Case& c : cases) {
    const std::string& command = c.args[0];
    SCOPED_TRACE(command);
    ProcessOptions options = streams_to(scratch.file("refused.out"), scratch.file("refused.err"));
    options.dir = *c.where ? c.where : dir;
    std::vector<std::string> argv = {kTool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult result = run_command(argv, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(slurp(options.stdout_path), "");
    const std::string message = slurp(options.stderr_path);
    EXPECT_EQ(message.rfind("zorblax-tool " + command + ": ", 0), 0u) << message;
    EXPECT_NE(message.find("no data/sprites.txt"), std::string::npos) << message;
    EXPECT_NE(message.find(c.pointer), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  EXPECT_FALSE(fs::exists(scratch.path() / "t.txt")) << "the refused replay wrote its trace";
}

// The two commands that replay a script read their calls one way: each refuses what it does not
// take, a shot it cannot read, a script that is not there or does not parse, with the usage
// status and one line that says why, and runs nothing (no trace, no mix written).
TEST(ReplayCommands, RefuseACallTheyCannotReadAndRunNothing) {
  const ScratchDir scratch("tool");
  const std::string good = scratch_file(scratch, "good.script", "0.5 end\n");
  const std::string bad = scratch_file(scratch, "bad.script", "0.5 end\nsoon down 40\n");
  const std::string trace = scratch.file("t.txt");
  const std::string audio = scratch.file("a.wav");
  struct Case {
    std::vector<std::string> args;
    std::string says;  // the start of the line on stderr
  };
  const std::string replay_usage = "usage: zorblax-tool replay SCRIPT [--trace FILE]";
  const std::string mix_usage = "usage: zorblax-tool mix SCRIPT [--audio FILE.wav]";
  const std::string none = scratch.file("none.script");
  const Case cases[] = {
      {{"replay", "--trace", trace}, replay_usage},
      {{"replay", good, good, "--trace", trace}, replay_usage},
      {{"replay", good, "--audio"}, replay_usage},
      {{"replay", good, "--trace", trace, "--shot", "5.png"}, "zorblax-tool: --shot wants"},
      {{"replay", none, "--trace", trace}, "zorblax-tool: cannot read " + none + ": "},
      {{"replay", bad, "--trace", trace}, bad + ": line 2: "},
      // The mix takes a script and --audio only.
      {{"mix", good, "--trace", trace}, mix_usage},
      {{"mix", good, "--shot", "1:s.png", "--audio", audio}, mix_usage},
      {{"mix", bad, "--audio", audio}, bad + ": line 2: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {kTool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const RunResult result =
        run_command(argv, in_directory(std::string(ZORBLAX_BINARY_DIR) + "/content"));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output.rfind(c.says, 0), 0u) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_FALSE(fs::exists(trace));
    EXPECT_FALSE(fs::exists(audio));
  }
}

// Every command has its page, the same by either way of asking, on stdout with status 0, and
// asking needs no content directory.
TEST(ToolHelp, EachCommandHasItsManualPage) {
  const ScratchDir scratch("tool");
  const ProcessOptions in_scratch = in_directory(scratch.path().string());
  for (const char* command : {"tokens", "bmp", "check", "sheet", "replay", "mix", "playtest"}) {
    SCOPED_TRACE(command);
    const RunResult asked = run_command({kTool, "help", command}, in_scratch);
    const RunResult flag = run_command({kTool, command, "--help"}, in_scratch);
    EXPECT_EQ(asked.status, 0);
    EXPECT_EQ(flag.status, 0);
    EXPECT_EQ(asked.output, flag.output);
    const std::string sections[] = {"NAME\n",
                                    "\nSYNOPSIS\n    zorblax-tool " + std::string(command) + " ",
                                    "\nDESCRIPTION\n", "\nOPTIONS\n", "\nEXIT STATUS\n    0"};
    for (const std::string& section : sections) {
      EXPECT_NE(asked.output.find(section), std::string::npos) << section << asked.output;
    }
  }
  const RunResult list = run_command({kTool, "help"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.output.find("playtest [--seeds N]"), std::string::npos) << list.output;
  const RunResult unknown = run_command({kTool, "help", "fly"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.output.find("no command 'fly'"), std::string::npos) << unknown.output;
}

}  // namespace
