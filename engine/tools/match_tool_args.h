// The command-line pieces that the bot match tools (engine_soak,
// engine_arena) share: usage messages, decimal numbers and --game.
#ifndef ZOLV_TOOLS_MATCH_TOOL_ARGS_H
#define ZOLV_TOOLS_MATCH_TOOL_ARGS_H

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zolv_tools {

struct ToolArgs {
  const char* tool;
  const char* synopsis;  // the arguments, as in the usage line

  // Bad arguments: the message and the usage on stderr, exit status 2.
  [[noreturn]] void usage(const char* message) const {
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n", tool, message, tool, synopsis);
    std::exit(2);
  }

  // "--help" or "-h": the usage on stdout. True when `arg` asked for it.
  bool help(std::string_view arg) const {
    if (arg != "--help" && arg != "-h") return false;
    std::printf("usage: %s %s\n", tool, synopsis);
    return true;
  }

  unsigned long number(const char* text) const {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0') usage("expected a decimal number");
    return value;
  }

  void check_game(std::string_view game) const {
    if (game != "four" && game != "six" && game != "both") usage("--game takes four, six or both");
  }
};

}  // namespace zolv_tools

#endif
