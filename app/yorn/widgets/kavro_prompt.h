#pragma once

// The six-player bidder's trump prompt. When a player is found void and asks
// the winning bidder for trump, the panel grows out of the asker's seat
// behind a "trump?" chip; all four suits, no defer row.

#include <functional>
#include <optional>

#include "widgets/table/suit_select_prompt.h"

namespace zolv {

class YornKavroPrompt : public SuitSelectPrompt {
  Q_OBJECT

 public:
  YornKavroPrompt(std::function<void(Suit)> onSuit, std::optional<LocatorKey> badgeKey,
                  std::optional<LocatorKey> askerKey, QWidget* parent = nullptr, FrameClock* clock = nullptr);

  static SuitSelectOptions optionsFor(std::function<void(Suit)> onSuit, std::optional<LocatorKey> badgeKey,
                                      std::optional<LocatorKey> askerKey);
};

}  // namespace zolv
