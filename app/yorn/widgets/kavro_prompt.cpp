/*
 * Sets up the shared suit-select prompt for the six-player trump request by wrapping the caller's
 * suit callback and seat keys in fixed copy.
 */
#include "yorn/widgets/kavro_prompt.h"

namespace zolv {

SuitSelectOptions YornKavroPrompt::optionsFor(std::function<void(Suit)> onSuit, std::optional<LocatorKey> badgeKey,
                                              std::optional<LocatorKey> askerKey) {
  SuitSelectOptions options;
  options.title = QStringLiteral("You're asked for trump");
  options.subtitle = QStringLiteral("Choose the trump suit");
  options.onSuit = std::move(onSuit);
  options.badgeKey = std::move(badgeKey);
  options.askerKey = std::move(askerKey);
  options.askerLabel = QStringLiteral("trump?");
  return options;
}

// optionsFor is static, so the initializer list can build the base class's options before
// SuitSelectPrompt itself is constructed.
YornKavroPrompt::YornKavroPrompt(std::function<void(Suit)> onSuit, std::optional<LocatorKey> badgeKey,
                                 std::optional<LocatorKey> askerKey, QWidget* parent, FrameClock* clock)
    : SuitSelectPrompt(optionsFor(std::move(onSuit), std::move(badgeKey), std::move(askerKey)), parent, clock) {}

}  // namespace zolv
