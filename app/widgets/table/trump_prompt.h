#pragma once

// The four-player hakem's trump prompt: "Choose the trump" over the four
// aces, with the row to defer to the 11th or 13th card when a defer action is
// given. The screen may narrow the choice (`allowedSuits`) and guide the
// player with a directive (the tutorial).

#include <functional>
#include <optional>
#include <vector>

#include "widgets/table/suit_select_prompt.h"

namespace zolv {

class TrumpPrompt : public SuitSelectPrompt {
  Q_OBJECT

 public:
  TrumpPrompt(std::function<void(Suit)> onSuit, std::function<void(int)> onDefer, std::optional<LocatorKey> badgeKey,
              std::optional<std::vector<Suit>> allowedSuits = std::nullopt,
              std::optional<QString> directive = std::nullopt, QWidget* parent = nullptr,
              FrameClock* clock = nullptr);

  static SuitSelectOptions optionsFor(std::function<void(Suit)> onSuit, std::function<void(int)> onDefer,
                                      std::optional<LocatorKey> badgeKey,
                                      std::optional<std::vector<Suit>> allowedSuits,
                                      std::optional<QString> directive);
};

}  // namespace zolv
