/*
 * Parses the gallery command line into a GalleryRequest, renders the named entry offscreen and
 * saves it as a PNG. --list prints each entry's name, about text, states and default size instead.
 * The exit status is 0 on success, 1 when the file cannot be written, and 2 for usage errors and
 * GalleryError.
 */
#include "gallery/gallery_tool.h"

#include <QApplication>
#include <QColor>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "widgets/paint/frame_clock.h"
#include "gallery/kit_gallery_entries.h"

namespace zolv {

namespace {

int usage(const char* tool, const char* message) {
  if (message != nullptr) std::fprintf(stderr, "%s: %s\n", tool, message);
  std::fprintf(stderr,
               "usage: %s PIECE [--state A,B,...] [--size WxH] [--scale S] [--progress P]\n"
               "         [--background COLOR] --out FILE.png\n"
               "       %s --list\n",
               tool, tool);
  return 2;
}

void list() {
  for (const GalleryEntry& piece : galleryEntries()) {
    std::printf("%-12s %s\n", qPrintable(piece.name), qPrintable(piece.about));
    std::printf("%-12s states: %s; size %gx%g\n", "", qPrintable(piece.states.join(QStringLiteral(", "))),
                piece.defaultSize.width(), piece.defaultSize.height());
  }
}

bool parseNumber(const QString& text, double& out) {
  bool ok = false;
  out = text.toDouble(&ok);
  // Rejects text that is not a number, and also inf and nan.
  return ok && std::isfinite(out);
}

}  // namespace

int runGalleryTool(int argc, char** argv, const char* toolName) {
  // Chooses the offscreen platform before QApplication starts, unless the environment already
  // names one.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments().mid(1);
  if (args.isEmpty()) return usage(toolName, nullptr);
  // --list counts only as the first argument; anywhere later it is refused.
  if (args.first() == QLatin1String("--list")) {
    list();
    return 0;
  }

  GalleryRequest request;
  QString piece;
  QString out;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // next moves i past the value it returns, so the loop never reads that value as an argument of
    // its own.
    auto next = [&]() -> std::optional<QString> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    // A bare argument is the piece name, and a second one is refused.
    if (!arg.startsWith(QLatin1String("--"))) {
      if (!piece.isEmpty()) return usage(toolName, "only one piece per picture");
      piece = arg;
      continue;
    }
    // Every option takes a value, so a trailing option such as a lone --out is an error.
    const std::optional<QString> value = next();
    if (!value) return usage(toolName, "an option lacks its value");
    if (arg == QLatin1String("--state")) {
      // Empty items are dropped: --state a,,b gives a and b.
      request.state = value->split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (arg == QLatin1String("--size")) {
      // Lowercasing lets 320X24 work like 320x24.
      const QStringList parts = value->toLower().split(QLatin1Char('x'));
      double w = 0;
      double h = 0;
      if (parts.size() != 2 || !parseNumber(parts[0], w) || !parseNumber(parts[1], h)) {
        return usage(toolName, "--size takes WxH");
      }
      request.size = QSizeF(w, h);
    } else if (arg == QLatin1String("--scale")) {
      if (!parseNumber(*value, request.scale)) return usage(toolName, "--scale takes a number");
    } else if (arg == QLatin1String("--progress")) {
      if (!parseNumber(*value, request.progress) || request.progress < 0 || request.progress > 1) {
        return usage(toolName, "--progress takes a number from 0 to 1");
      }
    } else if (arg == QLatin1String("--background")) {
      const QColor color = QColor::fromString(*value);
      if (!color.isValid()) return usage(toolName, "--background takes a colour such as #0B0D10 or transparent");
      request.background = color;
    } else if (arg == QLatin1String("--out")) {
      out = *value;
    } else {
      return usage(toolName, "unknown option");
    }
  }
  if (piece.isEmpty()) return usage(toolName, "no piece given");
  if (out.isEmpty()) return usage(toolName, "--out is required");

  // Self-running pieces are stepped by hand, never by the wall clock.
  FrameClock::shared()->setMode(FrameClock::Mode::manual);
  request.clock = FrameClock::shared();

  try {
    const QImage image = renderGalleryEntry(piece, request);
    if (!image.save(out, "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", toolName, qPrintable(out));
      return 1;
    }
  } catch (const GalleryError& error) {
    std::fprintf(stderr, "%s: %s\n", toolName, error.what());
    return 2;
  }
  return 0;
}

}  // namespace zolv
