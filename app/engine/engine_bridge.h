#pragma once

// The binding of the engine library `zolv_engine`: it finds and opens the
// library at the first engine call of the run, looks each export up the first
// time its wrapper runs, and offers one thin function per export that passes
// JSON text and small integers in and copies the returned text out, handing
// the engine's memory back through `free_string` exactly once.
//
// The search never looks at the working directory (a file planted there would
// run inside the game). It starts at the executable's own folder, tries that
// folder first (an installed game keeps the library beside itself), then, in
// that folder and up to five parents, the project's release and debug build
// folders, then the plain name through the system's library search.

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zolv {

// The library could not be opened, or an export is missing from it.
class EngineBindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "libzolv_engine.so" on Linux, "zolv_engine.dll" on Windows.
QString engineLibraryFileName();

// Every file the search tries from `searchStart`, in order (the plain name,
// tried last, is not a path and not listed).
QStringList engineLibraryCandidates(const QString& searchStart);

// Why the library file at `path` cannot be mapped whole, or none when the
// check finds nothing (also for a file it does not know the form of, which
// the system's loader judges). An ELF file whose header or a segment reaches
// past its end (a copy cut short) would end the process inside the loader
// (SIGBUS) when a missing page is touched: it is refused before loading. The
// file is read with the stored-file reader (no FIFO is waited on).
std::optional<std::string> engineLibraryFileFault(const QString& path);

// The first candidate that exists as a file, or the plain name.
QString locateEngineLibrary(const QString& searchStart);

class EngineLibrary;

// ---- How a value crosses the C boundary --------------------------------------
// An argument kind names the client's type (`In`) and the C type (`C`) and
// checks the value before anything reaches the library; its name appears in
// the refusal. A result kind names what the wrapper returns.

// An argument's name as a template argument ("roundJson").
template <std::size_t N>
struct AbiName {
  char text[N];
  constexpr AbiName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: implicit on purpose
};

// The checks behind the kinds; each throws ArgumentError.
const char* abiText(const std::string& text, const char* name);
std::uint8_t abiU8(std::int64_t value, const char* name);
std::uint32_t abiU32(std::int64_t value, const char* name);

// JSON text, passed as NUL-terminated UTF-8 (a NUL inside is refused).
template <AbiName Name>
struct AbiText {
  using In = const std::string&;
  using C = const char*;
  static C encode(In value) { return abiText(value, Name.text); }
};
// A seat or a position: 0..255.
template <AbiName Name>
struct AbiU8 {
  using In = int;
  using C = std::uint8_t;
  static C encode(In value) { return abiU8(value, Name.text); }
};
// A count, an index or an amount: 0..4294967295.
template <AbiName Name>
struct AbiU32 {
  using In = std::int64_t;
  using C = std::uint32_t;
  static C encode(In value) { return abiU32(value, Name.text); }
};
// A match handle of the engine's registries, passed as it is.
struct AbiHandle {
  using In = std::uint64_t;
  using C = std::uint64_t;
  static C encode(In value) { return value; }
};

// Text the engine allocated: copied, then handed back to `free_string`.
struct AbiTextResult {
  using Out = std::string;
  using C = char*;
};
struct AbiU32Result {
  using Out = std::int64_t;
  using C = std::uint32_t;
};
// A match handle of the engine's registries.
struct AbiHandleResult {
  using Out = std::uint64_t;
  using C = std::uint64_t;
};
struct AbiNoResult {
  using Out = void;
  using C = void;
};

// ---- The exports -------------------------------------------------------------
// X(wrapper, C name, result kind(argument kinds...)), in the order of the
// binding table (after `free_string`, which only the binding calls).
// clang-format off
#define ZOLV_ENGINE_EXPORTS(X) \
  X(engineCreateMatchJson, "create_match_json", AbiTextResult(AbiText<"playersJson">)) \
  X(engineApplyRoundResultJson, "apply_round_result_json", AbiTextResult(AbiText<"matchJson">)) \
  X(engineCutDeckJson, "cut_deck_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">, AbiU32<"cutIndex">)) \
  X(engineDeclareTrumpJson, "declare_trump_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">, AbiText<"suitJson">)) \
  X(engineDeferTrumpJson, "defer_trump_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">, AbiU8<"position">)) \
  X(engineRevealDeferredTrumpJson, "reveal_deferred_trump_json", AbiTextResult(AbiText<"roundJson">)) \
  X(enginePlayCardJson, "play_card_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">, AbiText<"cardJson">)) \
  X(engineLegalMovesJson, "legal_moves_json", AbiTextResult(AbiText<"handJson">, AbiText<"leadSuitJson">)) \
  X(engineCurrentTrickLeaderJson, "current_trick_leader_json", AbiTextResult(AbiText<"trickJson">, AbiText<"trumpJson">)) \
  X(engineGetMatchViewJson, "get_match_view_json", AbiTextResult(AbiText<"matchJson">, AbiU8<"seat">)) \
  X(engineGetPlayerViewJson, "get_player_view_json", AbiTextResult(AbiText<"matchJson">, AbiU8<"seat">)) \
  X(engineChooseCardLevel1Json, "choose_card_level1_json", AbiTextResult(AbiText<"matchViewJson">)) \
  X(engineChooseCardLevel2Json, "choose_card_level2_json", AbiTextResult(AbiText<"matchViewJson">)) \
  X(engineChooseCardLevel3Json, "choose_card_level3_json", AbiTextResult(AbiText<"matchViewJson">)) \
  X(engineChooseTrumpDecisionJson, "choose_trump_decision_json", AbiTextResult(AbiText<"handJson">)) \
  X(engineYornCreateMatchJson, "yorn_create_match_json", AbiTextResult(AbiText<"playersJson">)) \
  X(engineYornApplyHandResultJson, "yorn_apply_hand_result_json", AbiTextResult(AbiText<"matchJson">)) \
  X(engineYornCutDeckJson, "yorn_cut_deck_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">, AbiU32<"cutIndex">)) \
  X(engineYornPlaceBidJson, "yorn_place_bid_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">, AbiU32<"amount">)) \
  X(engineYornPassBidJson, "yorn_pass_bid_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">)) \
  X(engineYornDeclareKavroJson, "yorn_declare_kavro_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">, AbiText<"suitJson">)) \
  X(engineYornPlayCardJson, "yorn_play_card_json", AbiTextResult(AbiText<"roundJson">, AbiU8<"seat">, AbiText<"cardJson">)) \
  X(engineYornLegalMovesJson, "yorn_legal_moves_json", AbiTextResult(AbiText<"handJson">, AbiText<"leadSuitJson">)) \
  X(engineYornCurrentTrickLeaderJson, "yorn_current_trick_leader_json", AbiTextResult(AbiText<"trickJson">, AbiText<"kavroJson">)) \
  X(engineYornGetMatchViewJson, "yorn_get_match_view_json", AbiTextResult(AbiText<"matchJson">, AbiU8<"seat">)) \
  X(engineYornGetPlayerViewJson, "yorn_get_player_view_json", AbiTextResult(AbiText<"matchJson">, AbiU8<"seat">)) \
  X(engineYornChooseCardLevel1Json, "yorn_choose_card_level1_json", AbiTextResult(AbiText<"matchViewJson">)) \
  X(engineYornChooseCardLevel2Json, "yorn_choose_card_level2_json", AbiTextResult(AbiText<"matchViewJson">)) \
  X(engineYornChooseCardLevel3Json, "yorn_choose_card_level3_json", AbiTextResult(AbiText<"matchViewJson">)) \
  X(engineYornChooseBidJson, "yorn_choose_bid_json", AbiTextResult(AbiText<"matchViewJson">)) \
  X(engineYornChooseKavroJson, "yorn_choose_kavro_json", AbiTextResult(AbiText<"handJson">)) \
  X(engineChooseCutPoint, "choose_cut_point_ffi", AbiU32Result(AbiU32<"deckSize">)) \
  X(engineYornChooseCut, "yorn_choose_cut_ffi", AbiU32Result(AbiU32<"deckSize">)) \
  X(engineGetRandomBotsJson, "get_random_bots_json", AbiTextResult(AbiU32<"n">)) \
  X(engineKavroCreateMatchJson, "kavro_create_match_json", AbiTextResult(AbiText<"playersJson">)) \
  X(engineKavroHydrateMatchJson, "kavro_hydrate_match_json", AbiHandleResult(AbiText<"matchJson">)) \
  X(engineKavroDestroyMatch, "kavro_destroy_match", AbiNoResult(AbiHandle)) \
  X(engineKavroGetPlayerViewJson, "kavro_get_player_view_json", AbiTextResult(AbiHandle, AbiU8<"seat">)) \
  X(engineKavroCutDeckJson, "kavro_cut_deck_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiU32<"cutIndex">)) \
  X(engineKavroDeclareTrumpJson, "kavro_declare_trump_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiText<"suitJson">)) \
  X(engineKavroDeferTrumpJson, "kavro_defer_trump_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiU8<"position">)) \
  X(engineKavroPlayCardJson, "kavro_play_card_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiText<"cardJson">)) \
  X(engineKavroTakeDefaultActionJson, "kavro_take_default_action_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiText<"levelsJson">)) \
  X(engineKavroResolveNextBotStepJson, "kavro_resolve_next_bot_step_json", AbiTextResult(AbiHandle, AbiText<"levelsJson">)) \
  X(engineYornCreateMatchInstanceJson, "yorn_create_match_instance_json", AbiTextResult(AbiText<"playersJson">)) \
  X(engineYornHydrateMatchJson, "yorn_hydrate_match_json", AbiHandleResult(AbiText<"matchJson">)) \
  X(engineYornDestroyMatch, "yorn_destroy_match", AbiNoResult(AbiHandle)) \
  X(engineYornGetPlayerViewInstanceJson, "yorn_get_player_view_instance_json", AbiTextResult(AbiHandle, AbiU8<"seat">)) \
  X(engineYornCutDeckInstanceJson, "yorn_cut_deck_instance_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiU32<"cutIndex">)) \
  X(engineYornPlaceBidInstanceJson, "yorn_place_bid_instance_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiU32<"amount">)) \
  X(engineYornPassBidInstanceJson, "yorn_pass_bid_instance_json", AbiTextResult(AbiHandle, AbiU8<"seat">)) \
  X(engineYornDeclareKavroInstanceJson, "yorn_declare_kavro_instance_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiText<"suitJson">)) \
  X(engineYornPlayCardInstanceJson, "yorn_play_card_instance_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiText<"cardJson">)) \
  X(engineYornTakeDefaultActionJson, "yorn_take_default_action_json", AbiTextResult(AbiHandle, AbiU8<"seat">, AbiText<"levelsJson">)) \
  X(engineYornResolveNextBotStepJson, "yorn_resolve_next_bot_step_json", AbiTextResult(AbiHandle, AbiText<"levelsJson">))
// clang-format on

class EngineLibrary {
 public:
#define ZOLV_ENGINE_ENUM_ENTRY(wrapper, cName, signature) wrapper,
  // The exports the client binds, in the order of the binding table.
  enum class Export { freeString, ZOLV_ENGINE_EXPORTS(ZOLV_ENGINE_ENUM_ENTRY) };
#undef ZOLV_ENGINE_ENUM_ENTRY
#define ZOLV_ENGINE_COUNT_ENTRY(wrapper, cName, signature) +1
  static constexpr std::size_t kExportCount = 1 ZOLV_ENGINE_EXPORTS(ZOLV_ENGINE_COUNT_ENTRY);
#undef ZOLV_ENGINE_COUNT_ENTRY

  // The C name of an export ("create_match_json").
  static const char* exportName(Export e);

  // A binding that searches from `searchStart` when first needed.
  static std::unique_ptr<EngineLibrary> searchingFrom(const QString& searchStart);
  // A binding that opens exactly `file` when first needed.
  static std::unique_ptr<EngineLibrary> atPath(const QString& file);

  // The process-wide binding, searching from the executable's folder.
  static EngineLibrary& shared();
  // Points the process-wide binding at one file (tests and tools that must
  // use a library built beside them). Replaces any earlier shared binding.
  static void useSharedLibraryFile(const QString& file);

  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;
  ~EngineLibrary();

  bool isOpen() const { return library_ != nullptr; }
  // Opens the library now rather than at the first call (start-up checks
  // that the engine is there before it shows a window). A failure throws
  // EngineBindingError naming the file, or every place the search looked.
  void load() { open(); }
  // The file that was opened (empty before the first call).
  QString openedFile() const;
  // How many export lookups this binding has made (each export at most once).
  int lookupCount() const { return lookups_; }

  // One export's wrapper, called like a function: it encodes every argument
  // first (so a bad argument never reaches the library, nor opens it), then
  // looks the export up, calls it and copies its result. Arguments are
  // borrowed from the caller's strings and need no release here.
  template <Export E, typename Signature>
  class Call;
  template <Export E, typename Result, typename... Args>
  class Call<E, Result(Args...)> {
   public:
    explicit Call(EngineLibrary& library) : library_(library) {}
    typename Result::Out operator()(typename Args::In... args) const;

   private:
    EngineLibrary& library_;
  };

  // The wrappers, one per export and named in the list: JSON text in, the
  // engine's JSON text out; the cut choosers take a deck size and give a cut
  // index (0..deck size). The match registries (one per game) keep a
  // match's state in the engine under a handle; the client's own matches
  // never live there, the loopback game server's tables do. A `levelsJson`
  // is a JSON array of one bot level per seat; a hydrated match is a copy of
  // a match the client holds, stored under a new handle.
#define ZOLV_ENGINE_WRAPPER(wrapper, cName, signature) Call<Export::wrapper, signature> wrapper{*this};
  ZOLV_ENGINE_EXPORTS(ZOLV_ENGINE_WRAPPER)
#undef ZOLV_ENGINE_WRAPPER

  // n display names for computer players; n below 1 is refused before the
  // library is touched.
  std::vector<std::string> getRandomBots(int n);

 private:
  EngineLibrary(std::optional<QString> searchStart, std::optional<QString> file);

  void open();
  void* lookup(Export e);
  template <typename Fn>
  Fn function(Export e) {
    return reinterpret_cast<Fn>(lookup(e));
  }
  // Calls a text export and copies its result, which goes back to the
  // library's free_string.
  std::string callText(const std::function<char*()>& call);

  std::optional<QString> searchStart_;
  std::optional<QString> file_;
  std::unique_ptr<QLibrary> library_;
  std::optional<std::string> openError_;
  std::array<void*, kExportCount> functions_{};
  std::array<bool, kExportCount> looked_{};
  int lookups_ = 0;
};

template <EngineLibrary::Export E, typename Result, typename... Args>
typename Result::Out EngineLibrary::Call<E, Result(Args...)>::operator()(typename Args::In... args) const {
  // Braced: the arguments are checked in order, the first bad one reported.
  const std::tuple<typename Args::C...> encoded{Args::encode(args)...};
  using Fn = typename Result::C (*)(typename Args::C...);
  EngineLibrary& library = library_;
  return std::apply(
      [&library](auto... c) -> typename Result::Out {
        if constexpr (std::is_same_v<Result, AbiTextResult>) {
          return library.callText([&] { return library.function<Fn>(E)(c...); });
        } else {
          return library.function<Fn>(E)(c...);
        }
      },
      encoded);
}

// The process-wide wrapper of one export: the same call on the shared
// binding. An object, so that it can be handed around as a function.
template <auto Wrapper>
struct SharedEngineCall {
  template <typename... Args>
  decltype(auto) operator()(Args&&... args) const {
    return (EngineLibrary::shared().*Wrapper)(std::forward<Args>(args)...);
  }
};

// The process-wide wrappers used by the rule calls.
#define ZOLV_ENGINE_SHARED(wrapper, cName, signature) \
  inline constexpr SharedEngineCall<&EngineLibrary::wrapper> wrapper{};
ZOLV_ENGINE_EXPORTS(ZOLV_ENGINE_SHARED)
#undef ZOLV_ENGINE_SHARED
std::vector<std::string> getRandomBots(int n);

}  // namespace zolv
