// engine_probe EXPORT ARGS...
//
// Calls one export of the built engine library by name and prints its result
// exactly as the library wrote it: text results verbatim (then released with
// free_string), integers in decimal, booleans as true/false, nothing for void.
// Arguments are given in the export's parameter order; "@path" reads an
// argument from a file ("@@..." passes a literal leading "@").
//
// The table below lists every export of the C interface with its signature.
// Each export is looked up in the engine library at run time, so an export
// that the library does not define (yet) is reported as such.
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_library.h"
#include "zolv_engine.h"

namespace {

// Argument and result kinds, named after their C widths.
struct Text {};
// Each kind below is an empty tag type that only selects a CArg or CResult specialization. Bool
// and Void exist only as result kinds, and LibraryText only as an argument kind.
struct LibraryText {};  // a text the library gave out (free_string's argument)
struct U8 {};
struct U32 {};
struct U64 {};
struct Bool {};
struct Void {};

// Only declared, so naming an argument kind that has no specialization below, such as Bool or
// Void, fails to compile.
template <class K> struct CArg;
// A command-line text is passed as a pointer into the caller's argument string.
template <> struct CArg<Text> { using type = const char*; static constexpr const char* name = "text"; };
// Present so that free_string's table entry can be formed; convert never produces a value for it.
template <> struct CArg<LibraryText> { using type = char*; static constexpr const char* name = "library text"; };
template <> struct CArg<U8> { using type = std::uint8_t; static constexpr const char* name = "u8"; };
template <> struct CArg<U32> { using type = std::uint32_t; static constexpr const char* name = "u32"; };
// name is the word shown in signatures and in parse errors.
template <> struct CArg<U64> { using type = std::uint64_t; static constexpr const char* name = "u64"; };

// Same scheme for results: LibraryText has no result specialization, and Void maps to a void
// return type.
template <class K> struct CResult;
// A text result is a library-allocated char* that print_result hands back to free_string after
// printing it.
template <> struct CResult<Text> { using type = char*; static constexpr const char* name = "text"; };
template <> struct CResult<U8> { using type = std::uint8_t; static constexpr const char* name = "u8"; };
template <> struct CResult<U32> { using type = std::uint32_t; static constexpr const char* name = "u32"; };
template <> struct CResult<U64> { using type = std::uint64_t; static constexpr const char* name = "u64"; };
template <> struct CResult<Bool> { using type = bool; static constexpr const char* name = "bool"; };
template <> struct CResult<Void> { using type = void; static constexpr const char* name = "void"; };

// Every usage error exits with status 2, the same status main returns when no export is named.
[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "engine_probe: %s\n", message.c_str());
  std::exit(2);
}

// Accepts only a plain decimal number no greater than max, after trimming spaces, tabs and line
// ends from both sides. Signs, hex digits and empty text give nullopt.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
  while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr) text.remove_suffix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.front()) != nullptr) text.remove_prefix(1);
  // No uint64 value needs more than 20 digits, so longer text is rejected before the loop, even
  // when it is padded with leading zeros.
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. With max 255 (u8) and the text "256", value is 25 at
    // the digit 6 and (255 - 6) / 10 is 24, so the text is rejected. For "255" the bound is 25, so
    // 255 is accepted.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Turns one command-line string into the C value for kind K. position is zero-based and is printed
// one-based in errors.
template <class K>
typename CArg<K>::type convert(const std::string& text, std::size_t position) {
  // Text arguments are passed as they are, with no trimming or escaping.
  if constexpr (std::is_same_v<K, Text>) {
    // The pointer refers to the string held in main's args vector, so it stays valid until
    // invoke_with returns.
    return text.c_str();
  } else if constexpr (std::is_same_v<K, LibraryText>) {
    // Only the library's own results may be released; none comes from the
    // command line (the probe refuses free_string before this).
    usage_error("argument " + std::to_string(position + 1) + " must be a text the library gave out");
  } else {
    using T = typename CArg<K>::type;
    // The limit is the parameter's own width, so "300" is refused for a u8 rather than wrapping.
    auto value = parse_unsigned(text, std::numeric_limits<T>::max());
    if (!value) {
      usage_error("argument " + std::to_string(position + 1) + " must be a decimal " + CArg<K>::name +
                  " integer, got \"" + text + "\"");
    }
    // The range check above makes this narrowing exact.
    return static_cast<T>(*value);
  }
}

// Prints one result on stdout, on its own line.
template <class R>
void print_result(typename CResult<R>::type value) {
  if constexpr (std::is_same_v<R, Text>) {
    std::fputs(value, stdout);
    std::fputc('\n', stdout);
    // Released only after printing, since each text result handed to the probe is released here
    // and nowhere else.
    free_string(value);
  } else if constexpr (std::is_same_v<R, Bool>) {
    std::puts(value ? "true" : "false");
  } else {
    // Every integer kind is widened to 64 bits, so a u8 prints as a number rather than as a
    // character.
    std::printf("%" PRIu64 "\n", static_cast<std::uint64_t>(value));
  }
}

using Invoker = void (*)(void* symbol, const std::vector<std::string>& args);

template <class R, class... A, std::size_t... I>
void invoke_with(void* symbol, const std::vector<std::string>& args, std::index_sequence<I...>) {
  using Fn = typename CResult<R>::type (*)(typename CArg<A>::type...);
  // The looked-up address is reinterpreted as exactly the function type that entry checked against
  // the header.
  const Fn fn = zolv_tools::symbol_as<Fn>(symbol);
  // Convert every argument before the call, in parameter order.
  std::tuple<typename CArg<A>::type...> converted{convert<A>(args[I], I)...};
  // A void export is called for its effect alone, so nothing is printed for it.
  if constexpr (std::is_same_v<R, Void>) {
    fn(std::get<I>(converted)...);
  } else {
    // The result goes straight to print_result, which also frees it when it is text.
    print_result<R>(fn(std::get<I>(converted)...));
  }
}

// Adapts each kind list to the single Invoker signature, so that all entries can share one table.
// args must hold exactly sizeof...(A) strings, which main checks against arity before calling.
template <class R, class... A>
void invoke(void* symbol, const std::vector<std::string>& args) {
  invoke_with<R, A...>(symbol, args, std::index_sequence_for<A...>{});
}

struct Export {
  // Views a string literal from the table, so it stays valid for the whole run.
  std::string_view name;
  // The parameter count, which main compares with the number of arguments given.
  std::size_t arity;
  // A readable form built by entry, for example "(text, u8, u32) -> text".
  std::string signature;
  // The invoke instantiation for this export's kinds.
  Invoker call;
};

// `declared` is the header's declaration of the export, as a null pointer of
// its type: an entry whose kinds differ from it does not compile, so the
// library is never called through a wrong function type.
template <class R, class... A>
Export entry(std::string_view name, typename CResult<R>::type (*declared)(typename CArg<A>::type...)) {
  (void)declared;
  std::string signature = "(";
  // The fold adds a separator before every kind except the first. For Text, U8, U32 it yields
  // "(text, u8, u32"; with no kinds it leaves just "(".
  bool first = true;
  ((signature += (first ? "" : ", "), signature += CArg<A>::name, first = false), ...);
  signature += ") -> ";
  signature += CResult<R>::name;
  return Export{name, sizeof...(A), std::move(signature), &invoke<R, A...>};
}

// Built once on first use and kept for the life of the process. Both --list and the name lookup in
// main walk it in this order.
const std::vector<Export>& exports() {
  // Each declared argument is formed through decltype, which does not evaluate its operand, so the
  // table takes no export's address. The real address comes from find_symbol only when an export
  // is listed or called.
  static const std::vector<Export> table = {
      // Four-player game and shared exports.
      entry<Void, LibraryText>("free_string", static_cast<decltype(&::free_string)>(nullptr)),
      entry<Bool, Text, Text>("same_card_ffi", static_cast<decltype(&::same_card_ffi)>(nullptr)),
      entry<U8, U8>("team_of_ffi", static_cast<decltype(&::team_of_ffi)>(nullptr)),
      entry<U8, U8>("partner_of_ffi", static_cast<decltype(&::partner_of_ffi)>(nullptr)),
      entry<U8, U8>("left_of_ffi", static_cast<decltype(&::left_of_ffi)>(nullptr)),
      entry<U8, U8>("counter_clockwise_of_ffi", static_cast<decltype(&::counter_clockwise_of_ffi)>(nullptr)),
      entry<U8, U8, U8>("seat_after_ffi", static_cast<decltype(&::seat_after_ffi)>(nullptr)),
      entry<Text, Text, U8, U32>("cut_deck_json", static_cast<decltype(&::cut_deck_json)>(nullptr)),
      entry<Text, Text, U8, Text>("declare_trump_json", static_cast<decltype(&::declare_trump_json)>(nullptr)),
      entry<Text, Text, U8, U8>("defer_trump_json", static_cast<decltype(&::defer_trump_json)>(nullptr)),
      entry<Text, Text>("reveal_deferred_trump_json", static_cast<decltype(&::reveal_deferred_trump_json)>(nullptr)),
      entry<Text, Text, U8, Text>("play_card_json", static_cast<decltype(&::play_card_json)>(nullptr)),
      entry<Text, Text, Text>("legal_moves_json", static_cast<decltype(&::legal_moves_json)>(nullptr)),
      entry<Text, Text, Text>("current_trick_leader_json", static_cast<decltype(&::current_trick_leader_json)>(nullptr)),
      entry<Text, Text>("create_match_json", static_cast<decltype(&::create_match_json)>(nullptr)),
      entry<Text, Text, U8, Text>("create_match_with_deck_json", static_cast<decltype(&::create_match_with_deck_json)>(nullptr)),
      entry<Text, Text>("apply_round_result_json", static_cast<decltype(&::apply_round_result_json)>(nullptr)),
      entry<Text, Text>("collect_cards_for_next_deck_json", static_cast<decltype(&::collect_cards_for_next_deck_json)>(nullptr)),
      entry<Text>("fresh_deck_json", static_cast<decltype(&::fresh_deck_json)>(nullptr)),
      entry<Text, Text>("shuffled_json", static_cast<decltype(&::shuffled_json)>(nullptr)),
      entry<Text, Text, U8>("get_match_view_json", static_cast<decltype(&::get_match_view_json)>(nullptr)),
      entry<Text, Text, U8>("get_player_view_json", static_cast<decltype(&::get_player_view_json)>(nullptr)),
      entry<Text, Text>("kavro_create_match_json", static_cast<decltype(&::kavro_create_match_json)>(nullptr)),
      entry<U64, Text>("kavro_hydrate_match_json", static_cast<decltype(&::kavro_hydrate_match_json)>(nullptr)),
      entry<Void, U64, Text>("kavro_set_match_state_json", static_cast<decltype(&::kavro_set_match_state_json)>(nullptr)),
      entry<Void, U64>("kavro_destroy_match", static_cast<decltype(&::kavro_destroy_match)>(nullptr)),
      entry<Text, U64, U8>("kavro_get_player_view_json", static_cast<decltype(&::kavro_get_player_view_json)>(nullptr)),
      entry<Text, U64, U8, U32>("kavro_cut_deck_json", static_cast<decltype(&::kavro_cut_deck_json)>(nullptr)),
      entry<Text, U64, U8, Text>("kavro_declare_trump_json", static_cast<decltype(&::kavro_declare_trump_json)>(nullptr)),
      entry<Text, U64, U8, U8>("kavro_defer_trump_json", static_cast<decltype(&::kavro_defer_trump_json)>(nullptr)),
      entry<Text, U64>("kavro_reveal_deferred_trump_json", static_cast<decltype(&::kavro_reveal_deferred_trump_json)>(nullptr)),
      entry<Text, U64, U8, Text>("kavro_play_card_json", static_cast<decltype(&::kavro_play_card_json)>(nullptr)),
      entry<Text, U64>("kavro_advance_round_json", static_cast<decltype(&::kavro_advance_round_json)>(nullptr)),
      entry<Text, U64, U8, Text>("kavro_take_default_action_json", static_cast<decltype(&::kavro_take_default_action_json)>(nullptr)),
      entry<Text, U64, Text>("kavro_resolve_next_bot_step_json", static_cast<decltype(&::kavro_resolve_next_bot_step_json)>(nullptr)),
      entry<Text, Text>("choose_card_level1_json", static_cast<decltype(&::choose_card_level1_json)>(nullptr)),
      entry<Text, Text, Text, Text>("follow_or_ruff_json", static_cast<decltype(&::follow_or_ruff_json)>(nullptr)),
      entry<Text, Text>("choose_card_level2_json", static_cast<decltype(&::choose_card_level2_json)>(nullptr)),
      entry<Text, Text>("choose_card_level3_json", static_cast<decltype(&::choose_card_level3_json)>(nullptr)),
      entry<U32, U32>("choose_cut_point_ffi", static_cast<decltype(&::choose_cut_point_ffi)>(nullptr)),
      entry<Text, Text>("choose_trump_decision_json", static_cast<decltype(&::choose_trump_decision_json)>(nullptr)),
      entry<Text, Text>("choose_trump_suit_json", static_cast<decltype(&::choose_trump_suit_json)>(nullptr)),
      entry<Text, Text>("should_defer_trump_json", static_cast<decltype(&::should_defer_trump_json)>(nullptr)),
      entry<Text, U32>("get_random_bots_json", static_cast<decltype(&::get_random_bots_json)>(nullptr)),
      // Six-player game.
      entry<Bool, Text, Text>("yorn_same_card_ffi", static_cast<decltype(&::yorn_same_card_ffi)>(nullptr)),
      entry<U8, U8>("yorn_team_of_ffi", static_cast<decltype(&::yorn_team_of_ffi)>(nullptr)),
      entry<U8, U8>("yorn_right_of_ffi", static_cast<decltype(&::yorn_right_of_ffi)>(nullptr)),
      entry<U8, U8, U8>("yorn_seat_after_ffi", static_cast<decltype(&::yorn_seat_after_ffi)>(nullptr)),
      entry<Text>("yorn_fresh_deck_json", static_cast<decltype(&::yorn_fresh_deck_json)>(nullptr)),
      entry<Text, Text>("yorn_shuffled_json", static_cast<decltype(&::yorn_shuffled_json)>(nullptr)),
      entry<Text, Text>("yorn_light_shuffle_json", static_cast<decltype(&::yorn_light_shuffle_json)>(nullptr)),
      entry<Text, Text, U8, U32>("yorn_cut_deck_json", static_cast<decltype(&::yorn_cut_deck_json)>(nullptr)),
      entry<Text, Text, U8, U32>("yorn_place_bid_json", static_cast<decltype(&::yorn_place_bid_json)>(nullptr)),
      entry<Text, Text, U8>("yorn_pass_bid_json", static_cast<decltype(&::yorn_pass_bid_json)>(nullptr)),
      entry<Text, Text, U8, Text>("yorn_declare_kavro_json", static_cast<decltype(&::yorn_declare_kavro_json)>(nullptr)),
      entry<Text, Text, U8, Text>("yorn_play_card_json", static_cast<decltype(&::yorn_play_card_json)>(nullptr)),
      entry<Text, Text, Text>("yorn_legal_moves_json", static_cast<decltype(&::yorn_legal_moves_json)>(nullptr)),
      entry<Text, Text, Text>("yorn_current_trick_leader_json", static_cast<decltype(&::yorn_current_trick_leader_json)>(nullptr)),
      entry<Text, Text>("yorn_create_match_json", static_cast<decltype(&::yorn_create_match_json)>(nullptr)),
      entry<Text, Text>("yorn_apply_hand_result_json", static_cast<decltype(&::yorn_apply_hand_result_json)>(nullptr)),
      entry<Text, Text>("yorn_collect_cards_for_next_deck_json", static_cast<decltype(&::yorn_collect_cards_for_next_deck_json)>(nullptr)),
      entry<Text, Text, U8>("yorn_get_match_view_json", static_cast<decltype(&::yorn_get_match_view_json)>(nullptr)),
      entry<Text, Text, U8>("yorn_get_player_view_json", static_cast<decltype(&::yorn_get_player_view_json)>(nullptr)),
      entry<Text, Text>("yorn_create_match_instance_json", static_cast<decltype(&::yorn_create_match_instance_json)>(nullptr)),
      entry<U64, Text>("yorn_hydrate_match_json", static_cast<decltype(&::yorn_hydrate_match_json)>(nullptr)),
      entry<Void, U64, Text>("yorn_set_match_state_json", static_cast<decltype(&::yorn_set_match_state_json)>(nullptr)),
      entry<Void, U64>("yorn_destroy_match", static_cast<decltype(&::yorn_destroy_match)>(nullptr)),
      entry<Text, U64, U8>("yorn_get_player_view_instance_json", static_cast<decltype(&::yorn_get_player_view_instance_json)>(nullptr)),
      entry<Text, U64, U8, U32>("yorn_cut_deck_instance_json", static_cast<decltype(&::yorn_cut_deck_instance_json)>(nullptr)),
      entry<Text, U64, U8, U32>("yorn_place_bid_instance_json", static_cast<decltype(&::yorn_place_bid_instance_json)>(nullptr)),
      entry<Text, U64, U8>("yorn_pass_bid_instance_json", static_cast<decltype(&::yorn_pass_bid_instance_json)>(nullptr)),
      entry<Text, U64, U8, Text>("yorn_declare_kavro_instance_json", static_cast<decltype(&::yorn_declare_kavro_instance_json)>(nullptr)),
      entry<Text, U64, U8, Text>("yorn_play_card_instance_json", static_cast<decltype(&::yorn_play_card_instance_json)>(nullptr)),
      entry<Text, U64>("yorn_advance_hand_json", static_cast<decltype(&::yorn_advance_hand_json)>(nullptr)),
      entry<Text, U64, U8, Text>("yorn_take_default_action_json", static_cast<decltype(&::yorn_take_default_action_json)>(nullptr)),
      entry<Text, U64, Text>("yorn_resolve_next_bot_step_json", static_cast<decltype(&::yorn_resolve_next_bot_step_json)>(nullptr)),
      entry<Text, Text>("yorn_choose_bid_json", static_cast<decltype(&::yorn_choose_bid_json)>(nullptr)),
      entry<Text, Text>("yorn_choose_kavro_json", static_cast<decltype(&::yorn_choose_kavro_json)>(nullptr)),
      entry<U32, U32>("yorn_choose_cut_ffi", static_cast<decltype(&::yorn_choose_cut_ffi)>(nullptr)),
      entry<Text, Text>("yorn_choose_card_level1_json", static_cast<decltype(&::yorn_choose_card_level1_json)>(nullptr)),
      entry<Text, Text, Text, Text>("yorn_follow_or_ruff_json", static_cast<decltype(&::yorn_follow_or_ruff_json)>(nullptr)),
      entry<Text, Text>("yorn_choose_card_level2_json", static_cast<decltype(&::yorn_choose_card_level2_json)>(nullptr)),
      entry<Text, Text>("yorn_choose_card_level3_json", static_cast<decltype(&::yorn_choose_card_level3_json)>(nullptr)),
  };
  return table;
}

// Copies the view into a std::string to get a null-terminated name. The temporary lives until
// find_export returns.
void* find_symbol(std::string_view name) { return zolv_tools::find_export(std::string(name).c_str()); }

// Maps one raw argument to its value: "@@x" gives "@x", "@path" gives the whole file, and anything
// else, including an empty string, passes through unchanged.
std::string read_argument(const std::string& raw) {
  // Checked first, so a doubled @ is never taken as the start of a file name.
  if (raw.rfind("@@", 0) == 0) return raw.substr(1);
  if (raw.empty() || raw.front() != '@') return raw;
  // Binary mode keeps the file's bytes as they are. A trailing newline therefore stays in text
  // arguments, while parse_unsigned trims it from numbers.
  std::ifstream file(raw.substr(1), std::ios::binary);
  // A file that cannot be opened is a usage error, with exit status 2.
  if (!file) usage_error("cannot read argument file \"" + raw.substr(1) + "\"");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void print_usage(std::FILE* out) {
  std::fputs(
      "usage: engine_probe EXPORT ARGS...   call an export and print its result\n"
      "       engine_probe --list           list every export with its signature\n"
      "An argument \"@path\" is read from the file at path (\"@@x\" passes \"@x\").\n",
      out);
}

// The last column shows whether the library loaded with this tool defines the export, since the
// table itself is compiled from the header.
void list_exports() {
  for (const Export& e : exports()) {
    std::printf("%-40s %-28s %s\n", std::string(e.name).c_str(), e.signature.c_str(),
                find_symbol(e.name) != nullptr ? "" : "(not in this library)");
  }
}

}  // namespace

// Exit status is 0 on success or help, 2 for usage errors, and 1 when the export is missing or
// stdout cannot be flushed.
int main(int argc, char** argv) {
  // Without an export name there is nothing to call, so the usage text goes to stderr as an error.
  if (argc < 2) {
    print_usage(stderr);
    return 2;
  }
  std::string_view name = argv[1];
  if (name == "--help" || name == "-h") {
    print_usage(stdout);
    return 0;
  }
  if (name == "--list") {
    list_exports();
    return 0;
  }
  const Export* found = nullptr;
  // Scans the whole table and keeps the last entry with that name.
  for (const Export& e : exports()) {
    if (e.name == name) found = &e;
  }
  if (found == nullptr) usage_error("unknown export \"" + std::string(name) + "\" (see engine_probe --list)");
  // free_string is refused because its only valid argument is a pointer the library returned, and
  // no such pointer can come from the command line.
  if (found->name == "free_string") {
    usage_error("free_string releases results; the probe releases every text result itself");
  }
  std::vector<std::string> args;
  // Argument files are read before the count check, so an unreadable @file is reported first.
  for (int i = 2; i < argc; ++i) args.push_back(read_argument(argv[i]));
  // Checked before the symbol lookup, so a wrong count is reported even for an export this library
  // lacks.
  if (args.size() != found->arity) {
    usage_error(std::string(name) + " takes " + std::to_string(found->arity) + " argument(s) " + found->signature +
                ", got " + std::to_string(args.size()));
  }
  void* symbol = find_symbol(found->name);
  if (symbol == nullptr) {
    // argv[1] holds the same text as name here.
    std::fprintf(stderr, "engine_probe: the engine library does not export \"%s\" (yet)\n", argv[1]);
    return 1;
  }
  // A conversion error inside call still exits with status 2, before the export runs.
  found->call(symbol, args);
  // A failed flush turns into exit status 1, so a lost write is not reported as success.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
