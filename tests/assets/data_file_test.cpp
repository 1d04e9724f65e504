// The token reader is what every data file goes through: these cases pin down where tokens
// end, which comments vanish, and what number each token reads as.
#include "assets/data_file.h"
#include "assets/rounding.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cctype>
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "support/scratch_dir.h"

namespace {

// A file holding the bytes, read from its start and gone once closed. Windows' tmpfile() makes
// its file in the root folder of the drive, where a user may not write and where test processes
// running at once can pick the same name; there the file is made in the temporary folder under
// a name of its own and opened to be deleted when closed.
std::FILE* file_holding(const std::string& bytes) {
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH];
  std::FILE* file = nullptr;
  if (GetTempPathW(MAX_PATH + 1, folder) != 0 && GetTempFileNameW(folder, L"zvk", 0, name) != 0)
    file = _wfopen(name, L"w+bD");
#else
  std::FILE* file = std::tmpfile();
#endif
  if (file == nullptr) {
    ADD_FAILURE() << "cannot make a temporary file";
    return nullptr;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// Every token up to the empty one the end of the file gives.
std::vector<std::string> tokens_of(DataFile& file) {
  std::vector<std::string> tokens;
  // The bound makes a reader that never reports the end fail the comparison instead of hanging the
  // test.
  for (int guard = 0; guard < 100000; ++guard) {
    std::string token = next_data_token(file);
    // Both conditions are needed. "1,,2" has an empty token before the end, and the "b" of "a,b"
    // is a real token that may leave the file at its end. An empty token that ends with the file
    // therefore counts as the end: "a," gives only "a".
    if (token.empty() && file.at_end()) break;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

struct TokenCase {
  const char* name;
  // A std::string with its own length, because one case holds a zero byte that would cut a C
  // string short.
  std::string bytes;
  std::vector<std::string> tokens;
};

// Named in test listings by its description rather than by its bytes.
void PrintTo(const TokenCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string k4096(4096, 'x');

// The last rows pin the 4096-byte limit on a token. A full token is returned before the next byte
// is looked at, so a comma right after it ends an empty token. The rest of a long token is read
// afresh: a quoted run of 4100 leaves xxxx and its closing quote as plain text, and a comment of
// "//" and 4096 c's leaves "cc" as a token.
const TokenCase kTokenCases[] = {
    {"empty file", "", {}},
    {"blank lines and indentation", "\n\n\t  a\n \t\r\n\n", {"a"}},
    {"comment line", "// sprite list\n5\n", {"5"}},
    {"comment lines in a row", "// a\n// b\r\n//c\r7", {"7"}},
    {"comment ends at a comma", "// name, frames\n", {"frames"}},
    {"number with trailing text", "5 // five sets\n12abc\n", {"5 // five sets", "12abc"}},
    {"trailing spaces kept, leading dropped", "ship  ,2\nx, ship\n", {"ship  ", "2", "x", "ship"}},
    {"tabs inside a token", "a\tb \t,c", {"a\tb \t", "c"}},
    {"two commas enclose an empty token", "1,,2\n", {"1", "", "2"}},
    {"comma first on a line", ",a\n", {"", "a"}},
    {"comma last in the file", "a,", {"a"}},
    {"LF line ends", "1\n2\n", {"1", "2"}},
    {"CR LF line ends", "1\r\n2\r\n", {"1", "2"}},
    {"lone CR line ends", "1\r2\r", {"1", "2"}},
    {"CR then a token", "ab\rcd", {"ab", "cd"}},
    {"CR CR is a blank line", "a\r\rb", {"a", "b"}},
    {"last token without line end", "a,b", {"a", "b"}},
    {"quote in the middle is ordinary", "a\"b,c", {"a\"b", "c"}},
    {"quoted token holds commas", "\"a, b\",c\n", {"a, b", "c"}},
    {"quoted token keeps leading blanks", "\" \ta\"", {" \ta"}},
    {"blanks after the closing quote", "\"x\"  \t,y", {"x", "y"}},
    {"closing quote then CR LF", "\"a\"\r\nb", {"a", "b"}},
    {"closing quote then lone CR", "\"a\"\rb", {"a", "b"}},
    {"closing quote then text", "\"x\"y,z", {"x", "y", "z"}},
    {"closing quote at end of file", "\"x\"", {"x"}},
    {"quoted comment is a comment", "\"// c, d\",5", {"5"}},
    {"unclosed quote ends at LF", "\"abc\ndef", {"abc", "def"}},
    {"unclosed quote ends at CR", "\"abc\r\ndef", {"abc", "def"}},
    {"unclosed quote ends at end of file", "\"abc", {"abc"}},
    {"empty quoted token", "\"\",1", {"", "1"}},
    {"bytes kept as they are", std::string("a\0b\xff,c", 6), {std::string("a\0b\xff", 4), "c"}},
    {"run of 4096 + 10", std::string(4106, 'x'), {k4096, std::string(10, 'x')}},
    {"run of 8192", std::string(8192, 'x'), {k4096, k4096}},
    {"4096 then a comma begins an empty token", k4096 + ",y", {k4096, "", "y"}},
    {"quoted run of 4096 + 4", "\"" + std::string(4100, 'x') + "\"", {k4096, "xxxx\""}},
    {"comment of 4096 + 2", "//" + std::string(4096, 'c') + "\n9", {"cc", "9"}},
};

class TokenTable : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, SplitsTheFile) {
  const TokenCase& test = GetParam();
  DataFile file(file_holding(test.bytes));
  EXPECT_EQ(tokens_of(file), test.tokens);
  // Every token handed out counts, the empty one that met the end too, and no comment does.
  EXPECT_EQ(file.tokens_read(), static_cast<int64_t>(test.tokens.size()) + 1);
  // Once the end is reached, every read stays empty.
  EXPECT_EQ(next_data_token(file), "");
  EXPECT_EQ(next_data_token(file), "");
  EXPECT_TRUE(file.at_end());
}

INSTANTIATE_TEST_SUITE_P(Tokens, TokenTable, testing::ValuesIn(kTokenCases),
                         [](const testing::TestParamInfo<TokenCase>& test) {
                           // GoogleTest wants names of letters and digits that are unique in the
                           // suite, so two descriptions must differ in more than blanks and
                           // punctuation.
                           std::string name;
                           for (const char c : std::string(test.param.name)) {
                             // The cast matters because isalnum is undefined for a negative char.
                             if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
                           }
                           return name;
                         });

TEST(DataFile, MissingFileReadsAsEmpty) {
  ScratchWorkingDir scratch;
  DataFile file("data\\missing.txt");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(next_data_token(file), "");
  EXPECT_TRUE(file.at_end());
  // A count taken from a missing file thus reads as 0.
  EXPECT_EQ(parse_number(next_data_token(file)), 0);

  // The cast selects the stream constructor over the one taking a path.
  DataFile nothing(static_cast<std::FILE*>(nullptr));
  EXPECT_EQ(next_data_token(nothing), "");
  EXPECT_TRUE(nothing.at_end());
}

// Read byte for byte on every system: a Ctrl-Z, which ends a file read in Windows' text mode,
// is a byte like any other, and what follows it is read too.
TEST(DataFile, OpensByGamePath) {
  ScratchWorkingDir scratch;
  write_game_file("data\\list.txt", "// list\r\n2,ship  ,\"a, b\"\r\nz\x1a,3\r\n");
  DataFile file("data\\list.txt");
  EXPECT_EQ(tokens_of(file), (std::vector<std::string>{"2", "ship  ", "a, b", "z\x1a", "3"}));
}

TEST(DataFile, PushBackHoldsOneCharacter) {
  DataFile file(file_holding("ab"));
  EXPECT_EQ(file.get(), 'a');
  file.unget('a');
  EXPECT_FALSE(file.at_end());
  EXPECT_EQ(file.get(), 'a');
  EXPECT_EQ(file.get(), 'b');
  EXPECT_EQ(file.get(), EOF);
  EXPECT_TRUE(file.at_end());
  // Pushing back after EOF must undo the end state too, or the character would be lost.
  file.unget('b');
  EXPECT_FALSE(file.at_end());
  EXPECT_EQ(file.get(), 'b');
  EXPECT_EQ(file.get(), EOF);
}

struct NumberCase {
  const char* token;
  double value;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// Radix numbers keep their low 32 bits and read them as signed: &H80000000 is -2147483648 and
// &H100000005 is 5. An exponent without digits is dropped, so "1e+" is 1.
const NumberCase kNumberCases[] = {
    {"", 0},
    {"   ", 0},
    {"&H1F", 31},
    {"&h1f", 31},
    {"  &H10", 16},
    {"&O17", 15},
    {"&o17", 15},
    {"&B101", 5},
    {"&b101", 5},
    {"&X5", 0},
    {"&", 0},
    {"&H", 0},
    {"&H7FFFFFFF", 2147483647},
    {"&H80000000", -2147483648.0},
    {"&HFFFFFFFF", -1},
    {"&H100000005", 5},
    {"&B11111111111111111111111111111111", -1},
    // A character that is no digit of the radix ends the number.
    {"&H1F // mask", 31},
    {"&O78", 7},
    {"&B1021", 2},
    {"&H-1", 0},
    {"1.5e1", 15},
    {"2.5E-1", 0.25},
    {".5", 0.5},
    {"5.", 5},
    {"-.5", -0.5},
    {"-2", -2},
    {"+3", 3},
    {" \t 7", 7},
    {"12abc", 12},
    {"5 // five", 5},
    {"1e", 1},
    {"1e+", 1},
    {"1e5x", 100000},
    {"0x1A", 0},
    {"abc", 0},
    {".", 0},
    {"-", 0},
    {"- 5", 0},
    {"nan", 0},
    {"inf", 0},
    {"1e999", kInf},
    {"-1e999", -kInf},
    {"1e-999", 0},
    {"0.1", 0.1},
    {"123456789012345678901234567890", 123456789012345678901234567890.0},
};

TEST(ParseNumber, ReadsTheNumberATokenBeginsWith) {
  for (const NumberCase& test : kNumberCases) {
    // Exact comparison is meant: 0.1 must parse to the same double as the literal, and infinities
    // compare equal.
    EXPECT_EQ(parse_number(test.token), test.value) << "token \"" << test.token << "\"";
  }
}

// A token reads as a number only when it begins with one; the rest is text that reads as 0,
// which is what the content check reports.
TEST(ParseNumber, SaysWhetherATokenBeginsWithANumber) {
  for (const NumberCase& test : kNumberCases) {
    if (test.value != 0) {
      EXPECT_TRUE(begins_with_number(test.token)) << test.token;
    }
  }
  for (const char* number :
       {"0", "  0", "-0", ".0", "0.", "0x1A", "&H", "&b0", "1e", "3 // three"}) {
    EXPECT_TRUE(begins_with_number(number)) << number;
  }
  for (const char* text :
       {"", "   ", "&", "&X5", "abc", ".", "-", "- 5", "+.", "nan", "inf", "x1A", "\"5\""}) {
    EXPECT_FALSE(begins_with_number(text)) << text;
  }
}

struct RoundCase {
  double value;
  int32_t rounded;
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Ties go to the even neighbour even at the ends: 2147483646.5 stays at 2147483646, while
// -2147483647.5 goes to kMin. Beyond the range the result sticks at the nearer limit, and NaN
// gives 0.
const RoundCase kRoundCases[] = {
    {0, 0},
    {-0.0, 0},
    {0.5, 0},
    {1.5, 2},
    {2.5, 2},
    {3.5, 4},
    {-0.5, 0},
    {-1.5, -2},
    {-2.5, -2},
    {2.4999999, 2},
    {2.5000001, 3},
    {-2.5000001, -3},
    // floor(x + 0.5) would give 1 here.
    {0.49999999999999994, 0},
    {2147483646.5, 2147483646},
    {2147483647.0, kMax},
    {2147483647.4, kMax},
    {1e30, kMax},
    {kInf, kMax},
    {-2147483647.5, kMin},
    {-2147483648.0, kMin},
    {-1e30, kMin},
    {-kInf, kMin},
    {std::nan(""), 0},
};

TEST(RoundHalfEven, RoundsHalvesToEvenAndSaturates) {
  for (const RoundCase& test : kRoundCases) {
    EXPECT_EQ(round_half_even(test.value), test.rounded) << "value " << test.value;
  }
  EXPECT_EQ(round_half_even(parse_number("1e999")), kMax);
  // The text "nan" already parses to 0, so no NaN reaches the rounding here; kRoundCases has that
  // case.
  EXPECT_EQ(round_half_even(parse_number("nan")), 0);
}

// Against the rounding written out the long way: every half and quarter near zero and near
// both ends of the range, and values of every size between.
TEST(RoundHalfEven, MatchesFloorAndHalfwayTestEverywhereInRange) {
  const auto long_way = [](double value) {
    double whole = std::floor(value);
    const double rest = value - whole;
    // For -2.5, whole is -3 and rest 0.5; fmod gives -1, so the test for odd must be != 0, not ==
    // 1. The result is -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return static_cast<int32_t>(whole);
  };
  std::vector<double> values;
  for (int k = -4000; k <= 4000; ++k) {
    values.push_back(k / 4.0);
    values.push_back(2147483000.0 + k / 8.0);
    values.push_back(-2147483000.0 - k / 8.0);
    // The closest doubles on either side of each half catch rounding that adds 0.5 and loses the
    // last bit.
    values.push_back(std::nextafter(k / 2.0, 0.0));
    values.push_back(std::nextafter(k / 2.0, k < 0 ? -1e9 : 1e9));
  }
  // The fixed seed repeats the same sequence on every run.
  std::mt19937_64 random(5);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(std::ldexp(static_cast<double>(random() % 1000000) / 1000000 - 0.5,
                                static_cast<int>(random() % 32)));
  }
  for (const double value : values) {
    // The cast in long_way is undefined outside int32_t, so the limits are left to kRoundCases.
    if (value >= 2147483647.0 || value <= -2147483648.0) continue;
    ASSERT_EQ(round_half_even(value), long_way(value)) << "value " << value;
  }
}

TEST(RoundToFloat, TakesTheNearestFloat) {
  EXPECT_EQ(round_to_float(0.1), 0.1f);
  EXPECT_EQ(round_to_float(-2.5), -2.5f);
  // This literal lies slightly above FLT_MAX but less than half a float step away, so it rounds
  // down rather than to infinity.
  EXPECT_EQ(round_to_float(3.4028235e38), FLT_MAX);
  EXPECT_EQ(round_to_float(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(round_to_float(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(round_to_float(std::nan(""))));
}

}  // namespace
