// zorblax-tool tokens: shows a data file exactly as the game's reader splits it, so a modder can
// see where a stray comma or a trailing space ends up and what number each token reads as.
#include <cstdio>
#include <string>

#include "assets/data_file.h"
#include "platform/internal/files.h"
#include "zorblax_tool/commands.h"
#include "zorblax_tool/token_text.h"

int run_tokens(const Args& args) {
  if (args.size() != 1) {
    std::fputs("usage: zorblax-tool tokens FILE\n", stderr);
    return 2;
  }
  // The file is named as the host names it, so it is opened here rather than as a game path.
  FileRefusal refusal = FileRefusal::kNone;
  OpenedFile handle = open_regular_file(args[0], "rb", &refusal);
  if (!handle) {
    std::fprintf(stderr, "zorblax-tool: cannot open '%s': %s\n", args[0].c_str(),
                 describe_file_refusal(refusal).c_str());
    return 1;
  }
  DataFile file(handle.release());
  for (;;) {
    const std::string token = next_data_token(file);
    // An empty token in the middle of a file is a real token ("1,,2"); only the one that the
    // end of the file gives is not.
    if (token.empty() && file.at_end()) break;
    std::printf("[%s] %.17g\n", escape_token(token).c_str(), parse_number(token));
  }
  return 0;
}
