/*
 * Keeps the run's one reaction bubble factory in a function-local static, empty until
 * setReactionBubbleFactory moves a new one in.
 */
#include "widgets/table/reaction_bubbles.h"

#include <utility>

namespace zolv {

namespace {

ReactionBubbleFactory& installed() {
  static ReactionBubbleFactory factory;
  return factory;
}

}  // namespace

const ReactionBubbleFactory& reactionBubbleFactory() { return installed(); }

void setReactionBubbleFactory(ReactionBubbleFactory factory) { installed() = std::move(factory); }

}  // namespace zolv
