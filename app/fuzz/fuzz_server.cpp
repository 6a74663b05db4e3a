// libFuzzer target over the readers of game-server messages.
//
// The input is one frame as the socket hands it over. It goes to the frame
// decoder, and parsed as all server text is (json_read::parseOutside) to every
// reader of a server message; a refusal (an exception derived from std::exception) is the
// normal outcome. A seat view that passes a game's readCheckedPlayerView, the
// message itself or the payload inside it, goes on to the engine's legal-move
// and trick-leader exports as the table hands it over, which must answer it
// (the engine ends the process on a view it could not have made). Anything
// else (a crash, a sanitizer report, another kind of exception) is a bug.
//
// To cover a new server reader, add it to `readEveryway`.
#include "engine/round.h"
#include "engine/validation.h"
#include "engine/yorn/round.h"
#include "engine/yorn/validation.h"
#include "fuzz_support.h"
#include "multiplayer/protocol/messages.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace {

using namespace zolv;

std::optional<Suit> leadOf(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

// A seat view of either game that passes its checks reaches the engine.
void askTheEngine(const Json& view, std::string_view input) {
  PlayerView four;
  if (fuzz::reads(input, [&] { four = readCheckedPlayerView(view); })) {
    fuzz::mustNotThrow("the four-player legal moves", input,
                       [&] { (void)legalMoves(four.ownHand, leadOf(four.currentTrick)); });
    fuzz::mustNotThrow("the four-player trick leader", input,
                       [&] { (void)currentTrickLeader(four.currentTrick, four.trumpSuit); });
  }
  yorn::PlayerView six;
  if (fuzz::reads(input, [&] { six = yorn::readCheckedPlayerView(view); })) {
    fuzz::mustNotThrow("the six-player legal moves", input,
                       [&] { (void)yorn::legalMoves(six.ownHand, leadOf(six.currentTrick)); });
    fuzz::mustNotThrow("the six-player trick leader", input,
                       [&] { (void)yorn::currentTrickLeader(six.currentTrick, six.kavroSuit); });
  }
}

void readEveryway(const Json& message, std::string_view input) {
  askTheEngine(message, input);
  // The socket's reader of a whole message refuses with none, never throws.
  std::optional<ServerMessage> read;
  fuzz::mustNotThrow("readServerMessage", input, [&] { read = readServerMessage(message); });
  if (read) {
    if (const auto* snapshot = std::get_if<SnapshotMessage>(&*read)) {
      askTheEngine(snapshot->snapshot.payload.view, input);
    }
    if (const auto* event = std::get_if<EventMessage>(&*read)) askTheEngine(event->event.payload.view, input);
  }
  StreamEvent event;
  if (fuzz::reads(input, [&] { event = streamEventFromServer(message); })) askTheEngine(event.payload.view, input);
  StreamSnapshot snapshot;
  if (fuzz::reads(input, [&] { snapshot = streamSnapshotFromServer(message); })) {
    askTheEngine(snapshot.payload.view, input);
  }
  fuzz::reads(input, [&] { (void)rejectionFromServer(message); });
  MatchViewPayload payload;
  if (fuzz::reads(input, [&] { payload = MatchViewPayload::fromJson(message); })) askTheEngine(payload.view, input);
  fuzz::reads(input, [&] { (void)TurnInfo::fromJson(message); });
  fuzz::reads(input, [&] { (void)LobbySeat::fromRosterJson(message); });
  fuzz::reads(input, [&] { (void)LobbySeat::fromLobbyJson(message); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The socket's frame decoder gives none for text that is not a JSON object.
  std::optional<Json> frame;
  fuzz::mustNotThrow("decodeFrame", text, [&] { frame = decodeFrame(text); });
  Json message;
  if (!fuzz::reads(text, [&] { message = json_read::parseOutside(text); })) return 0;
  readEveryway(message, text);
  return 0;
}
