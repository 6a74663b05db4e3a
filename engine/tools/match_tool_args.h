// The command-line pieces that the bot match tools (engine_soak,
// engine_arena) share: usage messages, decimal numbers and --game.
#ifndef ZOLV_TOOLS_MATCH_TOOL_ARGS_H
#define ZOLV_TOOLS_MATCH_TOOL_ARGS_H

#include <cstdio>
#include <cstdlib>
#include <limits>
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

  // Digits only: strtoul would take "-1" as the largest number and clamp an
  // overflow silently.
  unsigned long number(const char* text) const {
    const std::string_view digits(text);
    unsigned long value = 0;
    if (digits.empty()) usage("expected a decimal number");
    for (const char c : digits) {
      if (c < '0' || c > '9') usage("expected a decimal number");
      const auto digit = static_cast<unsigned long>(c - '0');
      if (value > (std::numeric_limits<unsigned long>::max() - digit) / 10) usage("number too large");
      value = value * 10 + digit;
    }
    return value;
  }

  void check_game(std::string_view game) const {
    if (game != "four" && game != "six" && game != "both") usage("--game takes four, six or both");
  }
};

}  // namespace zolv_tools

#endif
