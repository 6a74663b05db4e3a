#pragma once

// The table of pieces that the `kit_gallery` tool (and the kit's picture
// tests) can render offscreen, one piece in one state per picture.
//
// Adding a piece is one entry in the table in kit_gallery_pieces.cpp: its
// name, a line of help, its states, its default size, the room around it, the
// background, and a function that paints it at the origin.

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;

namespace zolv {

class FrameClock;

// A request that the gallery cannot serve (unknown piece, state or option).
class GalleryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GalleryRequest {
  QStringList state;              // --state tokens (split on commas)
  std::optional<QSizeF> size;     // --size: the piece's size (see each piece)
  double scale = 1;               // --scale: device pixels per logical pixel
  double progress = 1;            // --progress: 0..1 for pieces that move
  std::optional<QColor> background;  // --background; else the piece's own
  FrameClock* clock = nullptr;    // a manual clock for self-running pieces

  bool has(const QString& token) const;
  // The value of a "key=value" token, if present.
  std::optional<QString> value(const QString& key) const;
};

struct GalleryPiece {
  QString name;
  QString about;
  QStringList states;   // help: the state tokens the piece understands
  QSizeF defaultSize;   // the piece's size without --size
  QMarginsF margin;     // room around the piece (for glows and shadows)
  QColor background;
  // Paints the piece in `size` with its top-left corner at the origin.
  std::function<void(QPainter&, QSizeF size, const GalleryRequest&)> paint;
};

const std::vector<GalleryPiece>& galleryPieces();
const GalleryPiece* findGalleryPiece(const QString& name);

// Renders one piece (throws GalleryError for an unknown piece or state).
// The image's pixels are device pixels: (size + margins) * scale.
QImage renderGalleryPiece(const QString& name, const GalleryRequest& request);

}  // namespace zolv
