// Gallery entries of the cut-deck overlay: any look of it from explicit
// values (the marker, the swap, the bump, the press, the flight, the texts).

#include <QPainter>
#include <QWidget>

#include "widgets/paint/theme.h"
#include "widgets/table/cut_deck.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/game_layout.h"
#include "gallery/kit_gallery_entries.h"

namespace zolv {

namespace {

double unitValue(const GalleryRequest& request, const QString& key, double fallback) {
  return request.number(key, fallback, 0, 1);
}

CutPhase phaseValue(const GalleryRequest& request, CutPhase fallback) {
  const std::optional<QString> name = request.value(QStringLiteral("phase"));
  if (!name) return fallback;
  for (CutPhase phase : {CutPhase::dragging, CutPhase::skipping, CutPhase::swapping, CutPhase::settled,
                         CutPhase::handingOff}) {
    if (cutPhaseText(phase) == QStringLiteral("_CutPhase.") + *name) return phase;
  }
  throw GalleryError(("unknown phase \"" + *name +
                      "\" (dragging, skipping, swapping, settled, handingOff)")
                         .toStdString());
}

// The widget form at rest, in a window of `size`: the same look drawn by the
// live overlay and its child widgets (the Close pill).
void paintLiveOverlay(QPainter& painter, QSizeF size, const GalleryRequest& request,
                      const std::optional<QString>& waiting) {
  FrameClock clock(FrameClock::Mode::manual);
  QWidget window;
  window.resize(size.toSize());
  CutDeckOptions options;
  options.interactive = !waiting;
  options.cutterName = waiting.value_or(QStringLiteral("You"));
  options.suppressAutoCut = true;  // a picture never cuts by itself
  options.showTitle = !request.has(QStringLiteral("noTitle"));
  options.headline = request.value(QStringLiteral("headline"));
  options.directive = request.value(QStringLiteral("directive"));
  if (request.has(QStringLiteral("close"))) options.onClose = [] {};
  CutDeckOverlay overlay(options, &window, &clock);
  window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void paintCutDeckEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  request.integer(QStringLiteral("deck"), 52, 0, 1000);  // the look is the same for any deck
  const GameLayout layout = GameLayout::forWindow(size);
  const std::optional<QString> waiting = request.value(QStringLiteral("waiting"));
  if (request.has(QStringLiteral("widget"))) {
    paintGalleryFelt(painter, size);
    paintLiveOverlay(painter, size, request, waiting);
    return;
  }

  CutDeckLook look;
  look.fraction = unitValue(request, QStringLiteral("fraction"), 0.5);
  look.swapT = unitValue(request, QStringLiteral("swap"), 0);
  look.upperInFront = look.swapT < 1;
  const double bump = unitValue(request, QStringLiteral("bump"), 0);
  const double press = unitValue(request, QStringLiteral("press"), 0);
  look.deckScale = (1 + (0.97 - 1) * press) * CutDeckOverlay::bumpScale(bump);
  const std::optional<QString> handoff = request.value(QStringLiteral("handoff"));
  look.phase = phaseValue(request, handoff ? CutPhase::handingOff : CutPhase::dragging);
  look.handoffT = unitValue(request, QStringLiteral("handoff"), 0);
  look.headline = request.value(QStringLiteral("headline"));
  if (!request.has(QStringLiteral("noTitle"))) {
    look.title = CutDeckOverlay::titleText(!waiting, waiting.value_or(QString()));
    look.hint = waiting ? QString() : CutDeckOverlay::hintText();
    look.directive = request.value(QStringLiteral("directive"));
  }
  look.showClose = request.has(QStringLiteral("close"));
  look.closeEnabled = look.phase == CutPhase::dragging;
  // The flight starts at the deck box's centre and ends at a seat low on the left.
  const CutDeckOverlay::PanelLayout panel = CutDeckOverlay::layoutPanel(size, look, layout);
  look.handoffFrom = panel.deck.center();
  look.handoffTo = QPointF(size.width() * 0.18, size.height() * 0.84);
  // The overlay lies over the table, so its wash is seen against the felt.
  paintGalleryFelt(painter, size);
  CutDeckOverlay::paint(painter, size, look, layout);
}

}  // namespace

void addCutDeckGalleryEntries(std::vector<GalleryEntry>& entries) {
  entries.push_back({QStringLiteral("cut_deck"),
                     QStringLiteral("the cut-deck overlay (size: the window; handoff=T flies the deck to a seat)"),
                     {QStringLiteral("deck=N"), QStringLiteral("fraction=F"), QStringLiteral("swap=W"),
                      QStringLiteral("bump=B"), QStringLiteral("press=P"), QStringLiteral("phase=NAME"),
                      QStringLiteral("handoff=T"), QStringLiteral("waiting=NAME"), QStringLiteral("directive=T"),
                      QStringLiteral("headline=T"), QStringLiteral("noTitle"), QStringLiteral("close"),
                      QStringLiteral("widget")},
                     QSizeF(800, 600), QMarginsF(0, 0, 0, 0), QColor::fromRgba(palette::appBackground),
                     paintCutDeckEntry});
}

}  // namespace zolv
