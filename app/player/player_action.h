#pragma once

// The decisions a local player can take at the table. The game screens build
// an action from a gesture and hand it to the event player, which shows it at
// once and forwards it through the player port. Actions are immutable values;
// ports and playbooks tell them apart by their concrete class.

#include "engine/types.h"

#include <string>

namespace zolv {

class PlayerAction {
 public:
  virtual ~PlayerAction() = default;
  // For logs only: the class name without "Action" and the field in
  // parentheses, e.g. "CutDeck(17)".
  virtual std::string toString() const = 0;

 protected:
  PlayerAction() = default;
  PlayerAction(const PlayerAction&) = default;
  PlayerAction& operator=(const PlayerAction&) = default;
};

// Both games: the local player plays this card.
class PlayCardAction final : public PlayerAction {
 public:
  explicit PlayCardAction(Card card) : card_(card) {}
  const Card& card() const { return card_; }
  std::string toString() const override;

 private:
  Card card_;
};

// Both games: cut the deck at this point, 0 up to the deck size (52 or 48).
class CutDeckAction final : public PlayerAction {
 public:
  explicit CutDeckAction(int cutIndex) : cutIndex_(cutIndex) {}
  int cutIndex() const { return cutIndex_; }
  std::string toString() const override;

 private:
  int cutIndex_;
};

// Four-player: the hakem names this suit as trump.
class DeclareTrumpAction final : public PlayerAction {
 public:
  explicit DeclareTrumpAction(Suit suit) : suit_(suit) {}
  Suit suit() const { return suit_; }
  std::string toString() const override;

 private:
  Suit suit_;
};

// Four-player: the hakem defers the trump to his 11th or 13th card.
class DeferTrumpAction final : public PlayerAction {
 public:
  explicit DeferTrumpAction(int position) : position_(position) {}
  int position() const { return position_; }
  std::string toString() const override;

 private:
  int position_;
};

// Six-player: a bid of this many tricks.
class PlaceBidAction final : public PlayerAction {
 public:
  explicit PlaceBidAction(int amount) : amount_(amount) {}
  int amount() const { return amount_; }
  std::string toString() const override;

 private:
  int amount_;
};

// Six-player: a pass in the bidding. Use the shared `instance()`.
class PassBidAction final : public PlayerAction {
 public:
  static const PassBidAction& instance();
  PassBidAction() = default;
  std::string toString() const override;
};

// Six-player: the winning bidder names the trump (the kavro).
class DeclareKavroAction final : public PlayerAction {
 public:
  explicit DeclareKavroAction(Suit suit) : suit_(suit) {}
  Suit suit() const { return suit_; }
  std::string toString() const override;

 private:
  Suit suit_;
};

}  // namespace zolv
