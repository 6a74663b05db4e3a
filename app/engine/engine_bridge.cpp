#include "engine/engine_bridge.h"

#include "engine/json_read.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <limits>

namespace zolv {

namespace {

constexpr int kParentsClimbed = 5;

constexpr std::array<const char*, EngineLibrary::kExportCount> kExportNames = {
    "free_string",
    "create_match_json",
    "apply_round_result_json",
    "cut_deck_json",
    "declare_trump_json",
    "defer_trump_json",
    "reveal_deferred_trump_json",
    "play_card_json",
    "legal_moves_json",
    "current_trick_leader_json",
    "get_match_view_json",
    "get_player_view_json",
    "choose_card_level1_json",
    "choose_card_level2_json",
    "choose_card_level3_json",
    "choose_trump_decision_json",
    "yorn_create_match_json",
    "yorn_apply_hand_result_json",
    "yorn_cut_deck_json",
    "yorn_place_bid_json",
    "yorn_pass_bid_json",
    "yorn_declare_kavro_json",
    "yorn_play_card_json",
    "yorn_legal_moves_json",
    "yorn_current_trick_leader_json",
    "yorn_get_match_view_json",
    "yorn_get_player_view_json",
    "yorn_choose_card_level1_json",
    "yorn_choose_card_level2_json",
    "yorn_choose_card_level3_json",
    "yorn_choose_bid_json",
    "yorn_choose_kavro_json",
    "choose_cut_point_ffi",
    "yorn_choose_cut_ffi",
    "get_random_bots_json",
    "kavro_create_match_json",
    "kavro_destroy_match",
    "kavro_get_player_view_json",
    "kavro_cut_deck_json",
    "kavro_declare_trump_json",
    "kavro_defer_trump_json",
    "kavro_play_card_json",
    "kavro_take_default_action_json",
    "kavro_resolve_next_bot_step_json",
    "yorn_create_match_instance_json",
    "yorn_destroy_match",
    "yorn_get_player_view_instance_json",
    "yorn_cut_deck_instance_json",
    "yorn_place_bid_instance_json",
    "yorn_pass_bid_instance_json",
    "yorn_declare_kavro_instance_json",
    "yorn_play_card_instance_json",
    "yorn_take_default_action_json",
    "yorn_resolve_next_bot_step_json",
};

using FreeFn = void (*)(char*);
using TextFn = char* (*)(const char*);
using TextTextFn = char* (*)(const char*, const char*);
using TextU8Fn = char* (*)(const char*, std::uint8_t);
using TextU8U32Fn = char* (*)(const char*, std::uint8_t, std::uint32_t);
using TextU8U8Fn = char* (*)(const char*, std::uint8_t, std::uint8_t);
using TextU8TextFn = char* (*)(const char*, std::uint8_t, const char*);
using U32U32Fn = std::uint32_t (*)(std::uint32_t);
using U32TextFn = char* (*)(std::uint32_t);
// The registry family: a match handle first.
using HandleFn = void (*)(std::uint64_t);
using HandleU8Fn = char* (*)(std::uint64_t, std::uint8_t);
using HandleU8U32Fn = char* (*)(std::uint64_t, std::uint8_t, std::uint32_t);
using HandleU8U8Fn = char* (*)(std::uint64_t, std::uint8_t, std::uint8_t);
using HandleU8TextFn = char* (*)(std::uint64_t, std::uint8_t, const char*);
using HandleTextFn = char* (*)(std::uint64_t, const char*);

// A text argument as the engine reads it: NUL-terminated UTF-8. JSON text
// from a standard writer never holds a NUL; one found here would silently cut
// the text short, so it is refused.
const char* textArg(const std::string& text, const char* name) {
  if (text.find('\0') != std::string::npos) {
    throw ArgumentError(std::string(name) + ": text holds a NUL byte");
  }
  return text.c_str();
}

std::uint8_t u8Arg(std::int64_t value, const char* name) {
  if (value < 0 || value > std::numeric_limits<std::uint8_t>::max()) {
    throw ArgumentError(std::string(name) + ": " + std::to_string(value) + " is outside 0..255");
  }
  return static_cast<std::uint8_t>(value);
}

std::uint32_t u32Arg(std::int64_t value, const char* name) {
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    throw ArgumentError(std::string(name) + ": " + std::to_string(value) + " is outside 0..4294967295");
  }
  return static_cast<std::uint32_t>(value);
}

std::unique_ptr<EngineLibrary>& sharedSlot() {
  static std::unique_ptr<EngineLibrary> slot;
  return slot;
}

}  // namespace

QString engineLibraryFileName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("zolv_engine.dll");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("libzolv_engine.dylib");
#else
  return QStringLiteral("libzolv_engine.so");
#endif
}

QStringList engineLibraryCandidates(const QString& searchStart) {
  const QString name = engineLibraryFileName();
  QStringList candidates;
  QDir dir(QDir::cleanPath(QFileInfo(searchStart).absoluteFilePath()));
  candidates << dir.filePath(name);
  for (int step = 0; step <= kParentsClimbed; ++step) {
    candidates << dir.filePath(QStringLiteral("build/release/engine/") + name);
    candidates << dir.filePath(QStringLiteral("build/debug/engine/") + name);
    if (!dir.cdUp()) {
      break;  // the root was reached
    }
  }
  return candidates;
}

QString locateEngineLibrary(const QString& searchStart) {
  for (const QString& candidate : engineLibraryCandidates(searchStart)) {
    if (QFileInfo(candidate).isFile()) {
      return candidate;
    }
  }
  return engineLibraryFileName();
}

const char* EngineLibrary::exportName(Export e) { return kExportNames.at(static_cast<std::size_t>(e)); }

EngineLibrary::EngineLibrary(std::optional<QString> searchStart, std::optional<QString> file)
    : searchStart_(std::move(searchStart)), file_(std::move(file)) {}

// QLibrary never unloads on destruction: the library stays loaded for the rest
// of the process, so handles looked up from it stay valid.
EngineLibrary::~EngineLibrary() = default;

std::unique_ptr<EngineLibrary> EngineLibrary::searchingFrom(const QString& searchStart) {
  return std::unique_ptr<EngineLibrary>(new EngineLibrary(searchStart, std::nullopt));
}

std::unique_ptr<EngineLibrary> EngineLibrary::atPath(const QString& file) {
  return std::unique_ptr<EngineLibrary>(new EngineLibrary(std::nullopt, file));
}

EngineLibrary& EngineLibrary::shared() {
  auto& slot = sharedSlot();
  if (!slot) {
    if (QCoreApplication::instance() == nullptr) {
      throw EngineBindingError("the engine library is searched from the executable's folder, "
                               "which is known only once the application object exists");
    }
    slot = searchingFrom(QCoreApplication::applicationDirPath());
  }
  return *slot;
}

void EngineLibrary::useSharedLibraryFile(const QString& file) {
  auto& slot = sharedSlot();
  if (slot && slot->file_ && *slot->file_ == file) {
    return;
  }
  slot = atPath(file);
}

QString EngineLibrary::openedFile() const { return library_ ? library_->fileName() : QString(); }

void EngineLibrary::open() {
  if (library_) {
    return;
  }
  if (openError_) {
    throw EngineBindingError(*openError_);
  }
  const QString path = file_ ? *file_ : locateEngineLibrary(searchStart_.value_or(QString()));
  auto library = std::make_unique<QLibrary>(path);
  if (!library->load()) {
    openError_ = "cannot load the engine library " + path.toStdString() + ": " + library->errorString().toStdString();
    throw EngineBindingError(*openError_);
  }
  library_ = std::move(library);
}

void* EngineLibrary::lookup(Export e) {
  const auto index = static_cast<std::size_t>(e);
  if (looked_.at(index)) {
    if (functions_.at(index) == nullptr) {
      throw EngineBindingError(std::string("engine export missing: ") + exportName(e));
    }
    return functions_.at(index);
  }
  open();
  looked_.at(index) = true;
  ++lookups_;
  auto resolved = reinterpret_cast<void*>(library_->resolve(exportName(e)));
  functions_.at(index) = resolved;
  if (resolved == nullptr) {
    throw EngineBindingError(std::string("engine export missing: ") + exportName(e));
  }
  return resolved;
}

std::string EngineLibrary::callText(const std::function<char*()>& call) {
  // The release is looked up before the call: a text the binding cannot
  // give back would be lost.
  const auto freeString = function<FreeFn>(Export::freeString);
  char* result = call();
  if (result == nullptr) {
    throw EngineBindingError("the engine returned no text");
  }
  std::string copy(result);
  freeString(result);
  return copy;
}

// Each wrapper encodes its arguments first (so a bad argument never reaches
// the library), then looks the export up, calls it and copies its result.
// Arguments are borrowed from the caller's strings and need no release here.

std::string EngineLibrary::engineCreateMatchJson(const std::string& playersJson) {
  const char* players = textArg(playersJson, "playersJson");
  return callText([&] { return function<TextFn>(Export::createMatchJson)(players); });
}

std::string EngineLibrary::engineApplyRoundResultJson(const std::string& matchJson) {
  const char* match = textArg(matchJson, "matchJson");
  return callText([&] { return function<TextFn>(Export::applyRoundResultJson)(match); });
}

std::string EngineLibrary::engineCutDeckJson(const std::string& roundJson, int seat, std::int64_t cutIndex) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  const auto cut = u32Arg(cutIndex, "cutIndex");
  return callText([&] { return function<TextU8U32Fn>(Export::cutDeckJson)(round, s, cut); });
}

std::string EngineLibrary::engineDeclareTrumpJson(const std::string& roundJson, int seat, const std::string& suitJson) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  const char* suit = textArg(suitJson, "suitJson");
  return callText([&] { return function<TextU8TextFn>(Export::declareTrumpJson)(round, s, suit); });
}

std::string EngineLibrary::engineDeferTrumpJson(const std::string& roundJson, int seat, int position) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  const auto p = u8Arg(position, "position");
  return callText([&] { return function<TextU8U8Fn>(Export::deferTrumpJson)(round, s, p); });
}

std::string EngineLibrary::engineRevealDeferredTrumpJson(const std::string& roundJson) {
  const char* round = textArg(roundJson, "roundJson");
  return callText([&] { return function<TextFn>(Export::revealDeferredTrumpJson)(round); });
}

std::string EngineLibrary::enginePlayCardJson(const std::string& roundJson, int seat, const std::string& cardJson) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  const char* card = textArg(cardJson, "cardJson");
  return callText([&] { return function<TextU8TextFn>(Export::playCardJson)(round, s, card); });
}

std::string EngineLibrary::engineLegalMovesJson(const std::string& handJson, const std::string& leadSuitJson) {
  const char* hand = textArg(handJson, "handJson");
  const char* lead = textArg(leadSuitJson, "leadSuitJson");
  return callText([&] { return function<TextTextFn>(Export::legalMovesJson)(hand, lead); });
}

std::string EngineLibrary::engineCurrentTrickLeaderJson(const std::string& trickJson, const std::string& trumpJson) {
  const char* trick = textArg(trickJson, "trickJson");
  const char* trump = textArg(trumpJson, "trumpJson");
  return callText([&] { return function<TextTextFn>(Export::currentTrickLeaderJson)(trick, trump); });
}

std::string EngineLibrary::engineGetMatchViewJson(const std::string& matchJson, int seat) {
  const char* match = textArg(matchJson, "matchJson");
  const auto s = u8Arg(seat, "seat");
  return callText([&] { return function<TextU8Fn>(Export::getMatchViewJson)(match, s); });
}

std::string EngineLibrary::engineGetPlayerViewJson(const std::string& matchJson, int seat) {
  const char* match = textArg(matchJson, "matchJson");
  const auto s = u8Arg(seat, "seat");
  return callText([&] { return function<TextU8Fn>(Export::getPlayerViewJson)(match, s); });
}

std::string EngineLibrary::engineChooseCardLevel1Json(const std::string& matchViewJson) {
  const char* view = textArg(matchViewJson, "matchViewJson");
  return callText([&] { return function<TextFn>(Export::chooseCardLevel1Json)(view); });
}

std::string EngineLibrary::engineChooseCardLevel2Json(const std::string& matchViewJson) {
  const char* view = textArg(matchViewJson, "matchViewJson");
  return callText([&] { return function<TextFn>(Export::chooseCardLevel2Json)(view); });
}

std::string EngineLibrary::engineChooseCardLevel3Json(const std::string& matchViewJson) {
  const char* view = textArg(matchViewJson, "matchViewJson");
  return callText([&] { return function<TextFn>(Export::chooseCardLevel3Json)(view); });
}

std::string EngineLibrary::engineChooseTrumpDecisionJson(const std::string& handJson) {
  const char* hand = textArg(handJson, "handJson");
  return callText([&] { return function<TextFn>(Export::chooseTrumpDecisionJson)(hand); });
}

std::string EngineLibrary::engineYornCreateMatchJson(const std::string& playersJson) {
  const char* players = textArg(playersJson, "playersJson");
  return callText([&] { return function<TextFn>(Export::yornCreateMatchJson)(players); });
}

std::string EngineLibrary::engineYornApplyHandResultJson(const std::string& matchJson) {
  const char* match = textArg(matchJson, "matchJson");
  return callText([&] { return function<TextFn>(Export::yornApplyHandResultJson)(match); });
}

std::string EngineLibrary::engineYornCutDeckJson(const std::string& roundJson, int seat, std::int64_t cutIndex) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  const auto cut = u32Arg(cutIndex, "cutIndex");
  return callText([&] { return function<TextU8U32Fn>(Export::yornCutDeckJson)(round, s, cut); });
}

std::string EngineLibrary::engineYornPlaceBidJson(const std::string& roundJson, int seat, std::int64_t amount) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  const auto a = u32Arg(amount, "amount");
  return callText([&] { return function<TextU8U32Fn>(Export::yornPlaceBidJson)(round, s, a); });
}

std::string EngineLibrary::engineYornPassBidJson(const std::string& roundJson, int seat) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  return callText([&] { return function<TextU8Fn>(Export::yornPassBidJson)(round, s); });
}

std::string EngineLibrary::engineYornDeclareKavroJson(const std::string& roundJson, int seat,
                                                      const std::string& suitJson) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  const char* suit = textArg(suitJson, "suitJson");
  return callText([&] { return function<TextU8TextFn>(Export::yornDeclareKavroJson)(round, s, suit); });
}

std::string EngineLibrary::engineYornPlayCardJson(const std::string& roundJson, int seat,
                                                  const std::string& cardJson) {
  const char* round = textArg(roundJson, "roundJson");
  const auto s = u8Arg(seat, "seat");
  const char* card = textArg(cardJson, "cardJson");
  return callText([&] { return function<TextU8TextFn>(Export::yornPlayCardJson)(round, s, card); });
}

std::string EngineLibrary::engineYornLegalMovesJson(const std::string& handJson, const std::string& leadSuitJson) {
  const char* hand = textArg(handJson, "handJson");
  const char* lead = textArg(leadSuitJson, "leadSuitJson");
  return callText([&] { return function<TextTextFn>(Export::yornLegalMovesJson)(hand, lead); });
}

std::string EngineLibrary::engineYornCurrentTrickLeaderJson(const std::string& trickJson,
                                                            const std::string& kavroJson) {
  const char* trick = textArg(trickJson, "trickJson");
  const char* kavro = textArg(kavroJson, "kavroJson");
  return callText([&] { return function<TextTextFn>(Export::yornCurrentTrickLeaderJson)(trick, kavro); });
}

std::string EngineLibrary::engineYornGetMatchViewJson(const std::string& matchJson, int seat) {
  const char* match = textArg(matchJson, "matchJson");
  const auto s = u8Arg(seat, "seat");
  return callText([&] { return function<TextU8Fn>(Export::yornGetMatchViewJson)(match, s); });
}

std::string EngineLibrary::engineYornGetPlayerViewJson(const std::string& matchJson, int seat) {
  const char* match = textArg(matchJson, "matchJson");
  const auto s = u8Arg(seat, "seat");
  return callText([&] { return function<TextU8Fn>(Export::yornGetPlayerViewJson)(match, s); });
}

std::string EngineLibrary::engineYornChooseCardLevel1Json(const std::string& matchViewJson) {
  const char* view = textArg(matchViewJson, "matchViewJson");
  return callText([&] { return function<TextFn>(Export::yornChooseCardLevel1Json)(view); });
}

std::string EngineLibrary::engineYornChooseCardLevel2Json(const std::string& matchViewJson) {
  const char* view = textArg(matchViewJson, "matchViewJson");
  return callText([&] { return function<TextFn>(Export::yornChooseCardLevel2Json)(view); });
}

std::string EngineLibrary::engineYornChooseCardLevel3Json(const std::string& matchViewJson) {
  const char* view = textArg(matchViewJson, "matchViewJson");
  return callText([&] { return function<TextFn>(Export::yornChooseCardLevel3Json)(view); });
}

std::string EngineLibrary::engineYornChooseBidJson(const std::string& matchViewJson) {
  const char* view = textArg(matchViewJson, "matchViewJson");
  return callText([&] { return function<TextFn>(Export::yornChooseBidJson)(view); });
}

std::string EngineLibrary::engineYornChooseKavroJson(const std::string& handJson) {
  const char* hand = textArg(handJson, "handJson");
  return callText([&] { return function<TextFn>(Export::yornChooseKavroJson)(hand); });
}

std::int64_t EngineLibrary::engineChooseCutPoint(std::int64_t deckSize) {
  const auto n = u32Arg(deckSize, "deckSize");
  return function<U32U32Fn>(Export::chooseCutPointFfi)(n);
}

std::int64_t EngineLibrary::engineYornChooseCut(std::int64_t deckSize) {
  const auto n = u32Arg(deckSize, "deckSize");
  return function<U32U32Fn>(Export::yornChooseCutFfi)(n);
}

std::vector<std::string> EngineLibrary::getRandomBots(int n) {
  if (n < 1) {
    throw ArgumentError("Invalid argument (n): must be >= 1: " + std::to_string(n));
  }
  const auto count = u32Arg(n, "n");
  const std::string text = callText([&] { return function<U32TextFn>(Export::getRandomBotsJson)(count); });
  const Json names = Json::parse(text);
  if (!names.is_array()) {
    throw TypeError("expected an array of bot names");
  }
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const Json& name : names) {
    out.push_back(json_read::toText(name, "bot name"));
  }
  return out;
}

// --- match registries ----------------------------------------------------------

std::string EngineLibrary::engineKavroCreateMatchJson(const std::string& playersJson) {
  const char* players = textArg(playersJson, "playersJson");
  return callText([&] { return function<TextFn>(Export::kavroCreateMatchJson)(players); });
}

void EngineLibrary::engineKavroDestroyMatch(std::uint64_t handle) {
  function<HandleFn>(Export::kavroDestroyMatch)(handle);
}

std::string EngineLibrary::engineKavroGetPlayerViewJson(std::uint64_t handle, int seat) {
  const auto s = u8Arg(seat, "seat");
  return callText([&] { return function<HandleU8Fn>(Export::kavroGetPlayerViewJson)(handle, s); });
}

std::string EngineLibrary::engineKavroCutDeckJson(std::uint64_t handle, int seat, std::int64_t cutIndex) {
  const auto s = u8Arg(seat, "seat");
  const auto cut = u32Arg(cutIndex, "cutIndex");
  return callText([&] { return function<HandleU8U32Fn>(Export::kavroCutDeckJson)(handle, s, cut); });
}

std::string EngineLibrary::engineKavroDeclareTrumpJson(std::uint64_t handle, int seat, const std::string& suitJson) {
  const auto s = u8Arg(seat, "seat");
  const char* suit = textArg(suitJson, "suitJson");
  return callText([&] { return function<HandleU8TextFn>(Export::kavroDeclareTrumpJson)(handle, s, suit); });
}

std::string EngineLibrary::engineKavroDeferTrumpJson(std::uint64_t handle, int seat, int position) {
  const auto s = u8Arg(seat, "seat");
  const auto p = u8Arg(position, "position");
  return callText([&] { return function<HandleU8U8Fn>(Export::kavroDeferTrumpJson)(handle, s, p); });
}

std::string EngineLibrary::engineKavroPlayCardJson(std::uint64_t handle, int seat, const std::string& cardJson) {
  const auto s = u8Arg(seat, "seat");
  const char* card = textArg(cardJson, "cardJson");
  return callText([&] { return function<HandleU8TextFn>(Export::kavroPlayCardJson)(handle, s, card); });
}

std::string EngineLibrary::engineKavroTakeDefaultActionJson(std::uint64_t handle, int seat,
                                                            const std::string& levelsJson) {
  const auto s = u8Arg(seat, "seat");
  const char* levels = textArg(levelsJson, "levelsJson");
  return callText([&] { return function<HandleU8TextFn>(Export::kavroTakeDefaultActionJson)(handle, s, levels); });
}

std::string EngineLibrary::engineKavroResolveNextBotStepJson(std::uint64_t handle, const std::string& levelsJson) {
  const char* levels = textArg(levelsJson, "levelsJson");
  return callText([&] { return function<HandleTextFn>(Export::kavroResolveNextBotStepJson)(handle, levels); });
}

std::string EngineLibrary::engineYornCreateMatchInstanceJson(const std::string& playersJson) {
  const char* players = textArg(playersJson, "playersJson");
  return callText([&] { return function<TextFn>(Export::yornCreateMatchInstanceJson)(players); });
}

void EngineLibrary::engineYornDestroyMatch(std::uint64_t handle) {
  function<HandleFn>(Export::yornDestroyMatch)(handle);
}

std::string EngineLibrary::engineYornGetPlayerViewInstanceJson(std::uint64_t handle, int seat) {
  const auto s = u8Arg(seat, "seat");
  return callText([&] { return function<HandleU8Fn>(Export::yornGetPlayerViewInstanceJson)(handle, s); });
}

std::string EngineLibrary::engineYornCutDeckInstanceJson(std::uint64_t handle, int seat, std::int64_t cutIndex) {
  const auto s = u8Arg(seat, "seat");
  const auto cut = u32Arg(cutIndex, "cutIndex");
  return callText([&] { return function<HandleU8U32Fn>(Export::yornCutDeckInstanceJson)(handle, s, cut); });
}

std::string EngineLibrary::engineYornPlaceBidInstanceJson(std::uint64_t handle, int seat, std::int64_t amount) {
  const auto s = u8Arg(seat, "seat");
  const auto a = u32Arg(amount, "amount");
  return callText([&] { return function<HandleU8U32Fn>(Export::yornPlaceBidInstanceJson)(handle, s, a); });
}

std::string EngineLibrary::engineYornPassBidInstanceJson(std::uint64_t handle, int seat) {
  const auto s = u8Arg(seat, "seat");
  return callText([&] { return function<HandleU8Fn>(Export::yornPassBidInstanceJson)(handle, s); });
}

std::string EngineLibrary::engineYornDeclareKavroInstanceJson(std::uint64_t handle, int seat,
                                                              const std::string& suitJson) {
  const auto s = u8Arg(seat, "seat");
  const char* suit = textArg(suitJson, "suitJson");
  return callText([&] { return function<HandleU8TextFn>(Export::yornDeclareKavroInstanceJson)(handle, s, suit); });
}

std::string EngineLibrary::engineYornPlayCardInstanceJson(std::uint64_t handle, int seat,
                                                          const std::string& cardJson) {
  const auto s = u8Arg(seat, "seat");
  const char* card = textArg(cardJson, "cardJson");
  return callText([&] { return function<HandleU8TextFn>(Export::yornPlayCardInstanceJson)(handle, s, card); });
}

std::string EngineLibrary::engineYornTakeDefaultActionJson(std::uint64_t handle, int seat,
                                                           const std::string& levelsJson) {
  const auto s = u8Arg(seat, "seat");
  const char* levels = textArg(levelsJson, "levelsJson");
  return callText([&] { return function<HandleU8TextFn>(Export::yornTakeDefaultActionJson)(handle, s, levels); });
}

std::string EngineLibrary::engineYornResolveNextBotStepJson(std::uint64_t handle, const std::string& levelsJson) {
  const char* levels = textArg(levelsJson, "levelsJson");
  return callText([&] { return function<HandleTextFn>(Export::yornResolveNextBotStepJson)(handle, levels); });
}

// --- process-wide wrappers ---------------------------------------------------

std::string engineCreateMatchJson(const std::string& a) { return EngineLibrary::shared().engineCreateMatchJson(a); }
std::string engineApplyRoundResultJson(const std::string& a) {
  return EngineLibrary::shared().engineApplyRoundResultJson(a);
}
std::string engineCutDeckJson(const std::string& a, int seat, std::int64_t cut) {
  return EngineLibrary::shared().engineCutDeckJson(a, seat, cut);
}
std::string engineDeclareTrumpJson(const std::string& a, int seat, const std::string& suit) {
  return EngineLibrary::shared().engineDeclareTrumpJson(a, seat, suit);
}
std::string engineDeferTrumpJson(const std::string& a, int seat, int position) {
  return EngineLibrary::shared().engineDeferTrumpJson(a, seat, position);
}
std::string engineRevealDeferredTrumpJson(const std::string& a) {
  return EngineLibrary::shared().engineRevealDeferredTrumpJson(a);
}
std::string enginePlayCardJson(const std::string& a, int seat, const std::string& card) {
  return EngineLibrary::shared().enginePlayCardJson(a, seat, card);
}
std::string engineLegalMovesJson(const std::string& a, const std::string& lead) {
  return EngineLibrary::shared().engineLegalMovesJson(a, lead);
}
std::string engineCurrentTrickLeaderJson(const std::string& a, const std::string& trump) {
  return EngineLibrary::shared().engineCurrentTrickLeaderJson(a, trump);
}
std::string engineGetMatchViewJson(const std::string& a, int seat) {
  return EngineLibrary::shared().engineGetMatchViewJson(a, seat);
}
std::string engineGetPlayerViewJson(const std::string& a, int seat) {
  return EngineLibrary::shared().engineGetPlayerViewJson(a, seat);
}
std::string engineChooseCardLevel1Json(const std::string& a) {
  return EngineLibrary::shared().engineChooseCardLevel1Json(a);
}
std::string engineChooseCardLevel2Json(const std::string& a) {
  return EngineLibrary::shared().engineChooseCardLevel2Json(a);
}
std::string engineChooseCardLevel3Json(const std::string& a) {
  return EngineLibrary::shared().engineChooseCardLevel3Json(a);
}
std::string engineChooseTrumpDecisionJson(const std::string& a) {
  return EngineLibrary::shared().engineChooseTrumpDecisionJson(a);
}
std::string engineYornCreateMatchJson(const std::string& a) {
  return EngineLibrary::shared().engineYornCreateMatchJson(a);
}
std::string engineYornApplyHandResultJson(const std::string& a) {
  return EngineLibrary::shared().engineYornApplyHandResultJson(a);
}
std::string engineYornCutDeckJson(const std::string& a, int seat, std::int64_t cut) {
  return EngineLibrary::shared().engineYornCutDeckJson(a, seat, cut);
}
std::string engineYornPlaceBidJson(const std::string& a, int seat, std::int64_t amount) {
  return EngineLibrary::shared().engineYornPlaceBidJson(a, seat, amount);
}
std::string engineYornPassBidJson(const std::string& a, int seat) {
  return EngineLibrary::shared().engineYornPassBidJson(a, seat);
}
std::string engineYornDeclareKavroJson(const std::string& a, int seat, const std::string& suit) {
  return EngineLibrary::shared().engineYornDeclareKavroJson(a, seat, suit);
}
std::string engineYornPlayCardJson(const std::string& a, int seat, const std::string& card) {
  return EngineLibrary::shared().engineYornPlayCardJson(a, seat, card);
}
std::string engineYornLegalMovesJson(const std::string& a, const std::string& lead) {
  return EngineLibrary::shared().engineYornLegalMovesJson(a, lead);
}
std::string engineYornCurrentTrickLeaderJson(const std::string& a, const std::string& kavro) {
  return EngineLibrary::shared().engineYornCurrentTrickLeaderJson(a, kavro);
}
std::string engineYornGetMatchViewJson(const std::string& a, int seat) {
  return EngineLibrary::shared().engineYornGetMatchViewJson(a, seat);
}
std::string engineYornGetPlayerViewJson(const std::string& a, int seat) {
  return EngineLibrary::shared().engineYornGetPlayerViewJson(a, seat);
}
std::string engineYornChooseCardLevel1Json(const std::string& a) {
  return EngineLibrary::shared().engineYornChooseCardLevel1Json(a);
}
std::string engineYornChooseCardLevel2Json(const std::string& a) {
  return EngineLibrary::shared().engineYornChooseCardLevel2Json(a);
}
std::string engineYornChooseCardLevel3Json(const std::string& a) {
  return EngineLibrary::shared().engineYornChooseCardLevel3Json(a);
}
std::string engineYornChooseBidJson(const std::string& a) { return EngineLibrary::shared().engineYornChooseBidJson(a); }
std::string engineYornChooseKavroJson(const std::string& a) {
  return EngineLibrary::shared().engineYornChooseKavroJson(a);
}
std::int64_t engineChooseCutPoint(std::int64_t deckSize) {
  return EngineLibrary::shared().engineChooseCutPoint(deckSize);
}
std::int64_t engineYornChooseCut(std::int64_t deckSize) { return EngineLibrary::shared().engineYornChooseCut(deckSize); }
std::vector<std::string> getRandomBots(int n) {
  if (n < 1) {  // refused before the shared binding is even created
    throw ArgumentError("Invalid argument (n): must be >= 1: " + std::to_string(n));
  }
  return EngineLibrary::shared().getRandomBots(n);
}

}  // namespace zolv
