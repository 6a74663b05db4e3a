/*
 * Builds the four-player trump prompt as a SuitSelectPrompt. optionsFor fills SuitSelectOptions
 * with a fixed title, subtitle and asker label. It passes both callbacks, the optional badge key,
 * the allowed suits and the directive through unchanged. The constructor hands the result to the
 * base class. Because optionsFor is static, the same options can be built without creating the
 * widget.
 */
#include "widgets/table/trump_prompt.h"

namespace zolv {

SuitSelectOptions TrumpPrompt::optionsFor(std::function<void(Suit)> onSuit, std::function<void(int)> onDefer,
                                          std::optional<LocatorKey> badgeKey,
                                          std::optional<std::vector<Suit>> allowedSuits,
                                          std::optional<QString> directive) {
  SuitSelectOptions options;
  options.title = QStringLiteral("Choose the trump");
  options.subtitle = QStringLiteral("This suit beats every other suit this round");
  options.onSuit = std::move(onSuit);
  options.onDefer = std::move(onDefer);
  options.badgeKey = std::move(badgeKey);
  options.allowedSuits = std::move(allowedSuits);
  options.directive = std::move(directive);
  options.askerLabel = QStringLiteral("trump?");
  return options;
}

// The arguments are moved once into optionsFor, and its result is what the base class is built
// from.
TrumpPrompt::TrumpPrompt(std::function<void(Suit)> onSuit, std::function<void(int)> onDefer,
                         std::optional<LocatorKey> badgeKey, std::optional<std::vector<Suit>> allowedSuits,
                         std::optional<QString> directive, QWidget* parent, FrameClock* clock)
    : SuitSelectPrompt(optionsFor(std::move(onSuit), std::move(onDefer), std::move(badgeKey),
                                  std::move(allowedSuits), std::move(directive)),
                       parent, clock) {}

}  // namespace zolv
