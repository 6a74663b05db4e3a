// libFuzzer target over the stored offline draft, from its text to a resumed
// match that plays on.
//
// The input is the text under "kavro:offlineMatchDraft". It goes through the
// store's real load; a draft the store refuses is the normal outcome. A draft
// it accepts must read back equal from its own JSON form and text, resume
// through the game's `fromDraft`, take its stream handler (the bots run on the
// real engine inside it) and take a few legal moves of the local seat, the
// bots answering each, without anything thrown, a legal move refused, or a
// match that stops moving. The moves are picked from a generator seeded by the
// input, so every run of one input plays the same.
#include "fuzz_moves.h"
#include "fuzz_support.h"
#include "offline/offline_match_store.h"
#include "platform/key_value_store.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace zolv;
using fuzz::moveKavro;
using fuzz::moveYorn;
using fuzz::Picker;

// A few moves, each answered by every bot, so that the first trick, round
// or hand end after the draft is crossed often; more would mostly replay
// what the sessions' own tests already play, at a fraction of the speed.
constexpr int kMoves = 3;
constexpr int kRounds = 12;

// Plays the resumed session on: the local seat moves when the stream opens
// its turn; otherwise attaching again runs the bots on from where their step
// limit stopped them.
template <typename Session, typename Move>
void playOn(Session& session, Move move, Picker& pick, std::string_view input) {
  std::optional<MatchViewPayload> shown;
  const StreamHandler handler = [&shown](const StreamMessage& message) {
    shown = std::visit([](const auto& item) { return item.payload; }, message);
  };
  fuzz::mustNotThrow("attaching to the resumed session", input, [&] { session.setStreamHandler(handler); });
  int moves = 0;
  for (int round = 0; round < kRounds && moves < kMoves; ++round) {
    if (session.match().status == MatchStatus::complete) return;
    if (!shown) fuzz::broken("the resumed session showed nothing", input);
    const std::int64_t version = session.stateVersion();
    const std::optional<MatchRejection> rejectedBefore = session.lastRejection();
    if (shown->turn && shown->turn->seat == session.mySeat()) {
      fuzz::mustNotThrow("a local move", input, [&] { move(session, pick); });
      ++moves;
      if (session.lastRejection() != rejectedBefore) {
        fuzz::broken("the rules refused a legal move: " + session.lastRejection()->error.value_or(""), input);
      }
    } else {
      fuzz::mustNotThrow("attaching again", input, [&] { session.setStreamHandler(handler); });
    }
    if (session.stateVersion() == version && session.match().status != MatchStatus::complete) {
      fuzz::broken("the resumed match does not move on", input);
    }
  }
  session.dispose();
}

// The draft's own JSON form and its stored text read back as the same draft.
void checkRoundTrip(const OfflineMatchDraft& draft, std::string_view input) {
  const std::optional<OfflineMatchDraft> again = OfflineMatchDraft::fromJson(draft.toJson());
  if (!again || !(*again == draft)) fuzz::broken("the draft does not read back from its JSON form", input);
  std::optional<OfflineMatchDraft> stored;
  fuzz::mustNotThrow("reading the draft's own text", input,
                     [&] { stored = OfflineMatchDraft::fromJson(json_read::parseOutside(draft.toJson().dump())); });
  if (!stored || !(*stored == draft)) fuzz::broken("the draft does not read back from its text", input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  MemoryKeyValueStore backing;
  OfflineMatchStore store(backing);
  fuzz::mustNotThrow("storing the text", text, [&] { backing.setString(OfflineMatchStore::kStorageKey, text); });
  fuzz::mustNotThrow("loading the draft", text, [&] { store.load(); });
  if (store.draft()) {
    const OfflineMatchDraft draft = *store.draft();
    checkRoundTrip(draft, text);
    Picker pick(text);
    if (draft.gameType == GameType::yorn) {
      std::unique_ptr<OfflineYornSession> session;
      fuzz::mustNotThrow("resuming the draft", text, [&] { session = OfflineYornSession::fromDraft(draft); });
      playOn(*session, moveYorn, pick, text);
    } else {
      std::unique_ptr<OfflineKavroSession> session;
      fuzz::mustNotThrow("resuming the draft", text, [&] { session = OfflineKavroSession::fromDraft(draft); });
      playOn(*session, moveKavro, pick, text);
    }
  }
  // The store's queued notifications and the sessions' deferred deletes.
  QCoreApplication::sendPostedEvents();
  return 0;
}
