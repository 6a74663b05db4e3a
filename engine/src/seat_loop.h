// The seat loop of both games, written once: which seat a match waits for
// and what it is asked, and a computer player's answer at its level. It is
// written over a small `Table` of one game, so that the registries (on the
// engine's own state) and the match tools (through the C interface, JSON in
// and out) run the very same loop.
//
// A Table offers, for the turn:
//   phase()                      the round's phase as a `FourPhase` / `SixPhase`
//   four-player: hakem_seat(), turn_seat()
//   six-player:  cutter_seat()   (none while the bidding order is empty),
//                bid_turn_seat(), kavro_asked() (the engine waits for the
//                kavro), bidder_seat() (none when there is no bidder),
//                turn_seat()
// and, for a computer player's move (each returns the table's `Result`):
//   deck_size(), choose_cut(n), cut_deck(seat, index)
//   four-player: trump_by_decision(seat)   the shared trump decision applied
//   six-player:  bid_by_choice(seat)       the shared bid (or pass) applied
//                choose_kavro(seat), declare_kavro(seat, suit)
//   bot_card(seat)               the card of the seat's bot level
//   play_card(seat, card)
//
// Header only and free of the engine's types, so the match tools can use it
// without linking the engine's internals.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zolv::seat_loop {

// The one of three choices that a bot level plays with: levels 1 and 2
// their own, any other level the third.
template <class T>
constexpr const T& for_level(std::uint8_t level, const std::array<T, 3>& by_level) {
  return by_level[level == 1 ? 0 : level == 2 ? 1 : 2];
}

enum class FourPhase { awaiting_cut, awaiting_trump, awaiting_deferred_reveal, playing, complete };
enum class SixPhase { awaiting_cut, bidding, playing, complete, no_bid };

// What the match asks of the seat it waits for.
enum class Ask { cut, trump, bid, kavro, card };

struct Turn {
  unsigned seat = 0;
  Ask ask = Ask::card;
};

// The four-player round waits for the hakem (cut, then trump) and then for
// the seat on turn; for nobody while a deferred trump waits or the round is
// over.
template <class Table>
std::optional<Turn> four_player_turn(const Table& table) {
  switch (table.phase()) {
    case FourPhase::awaiting_cut:
      return Turn{table.hakem_seat(), Ask::cut};
    case FourPhase::awaiting_trump:
      return Turn{table.hakem_seat(), Ask::trump};
    case FourPhase::playing:
      return Turn{table.turn_seat(), Ask::card};
    case FourPhase::awaiting_deferred_reveal:
    case FourPhase::complete:
      break;
  }
  return std::nullopt;
}

// The six-player hand waits for the first seat of the bidding order to cut,
// for the seats in turn to bid, for the bidder to name the kavro when asked,
// and for the seat on turn to play; for nobody once the hand is over.
template <class Table>
std::optional<Turn> six_player_turn(const Table& table) {
  switch (table.phase()) {
    case SixPhase::awaiting_cut: {
      const std::optional<unsigned> cutter = table.cutter_seat();
      if (!cutter) return std::nullopt;
      return Turn{*cutter, Ask::cut};
    }
    case SixPhase::bidding:
      return Turn{table.bid_turn_seat(), Ask::bid};
    case SixPhase::playing: {
      if (!table.kavro_asked()) return Turn{table.turn_seat(), Ask::card};
      // A kavro asked of no bidder is asked of nobody.
      const std::optional<unsigned> bidder = table.bidder_seat();
      if (!bidder) return std::nullopt;
      return Turn{*bidder, Ask::kavro};
    }
    case SixPhase::complete:
    case SixPhase::no_bid:
      break;
  }
  return std::nullopt;
}

// The four-player computer player's answer: a random cut, the shared trump
// decision, the card of its level.
template <class Table>
auto four_player_bot_move(const Table& table, const Turn& turn) {
  switch (turn.ask) {
    case Ask::cut:
      return table.cut_deck(turn.seat, table.choose_cut(table.deck_size()));
    case Ask::trump:
      return table.trump_by_decision(turn.seat);
    case Ask::bid:
    case Ask::kavro:
    case Ask::card:
      break;
  }
  return table.play_card(turn.seat, table.bot_card(turn.seat));
}

// The six-player computer player's answer: a random cut, the shared bid and
// kavro, the card of its level.
template <class Table>
auto six_player_bot_move(const Table& table, const Turn& turn) {
  switch (turn.ask) {
    case Ask::cut:
      return table.cut_deck(turn.seat, table.choose_cut(table.deck_size()));
    case Ask::bid:
      return table.bid_by_choice(turn.seat);
    case Ask::kavro:
      return table.declare_kavro(turn.seat, table.choose_kavro(turn.seat));
    case Ask::trump:
    case Ask::card:
      break;
  }
  return table.play_card(turn.seat, table.bot_card(turn.seat));
}

}  // namespace zolv::seat_loop
