#pragma once

// A table screen with its trump prompt pictured at a moment of the entrance
// from the asker: the table as it stands under the prompt, and over it the
// prompt as its frame at that moment paints it (its measured asker and
// resting place, its panel's form). table_shot and the layout check use it to
// show the entrance without running it.

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "widgets/table/game_layout.h"
#include "widgets/table/suit_select_prompt.h"

namespace zolv::tools {

// `enter` is the entrance's linear value, 0 to 1.
inline QPixmap pictureEntrance(QWidget& screen, SuitSelectPrompt& prompt, double enter) {
  SuitPromptMoment moment = prompt.moment();
  moment.enter = enter;
  prompt.hide();
  QPixmap picture = screen.grab();
  prompt.show();
  QPainter painter(&picture);
  painter.translate(prompt.mapTo(&screen, QPoint(0, 0)));
  SuitSelectPrompt::paint(painter, prompt.options(), QSizeF(prompt.size()), GameLayout::of(&prompt), moment,
                          prompt.panelForm());
  return picture;
}

}  // namespace zolv::tools
