/*
 * Turns the whitespace-token path format into QPainterPaths and keeps one parsed path per suit,
 * plus the brand spade, in function-local statics. parsePathData walks the token list with a
 * cursor. Each command consumes its letter and a fixed number of operands read through operand(),
 * which throws on a missing or non-numeric operand. The two wrappers differ only in the context
 * text appended to format errors. suitPath and brandSpadePath parse their text on the first call
 * and return references to the cached result afterwards, so a malformed constant surfaces as an
 * exception from the call that first builds it.
 */
#include "widgets/paint/suit_paths.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <string>

namespace zolv {

namespace suit_path_data {

// The texts use only absolute M, L, C and Z tokens separated by single spaces, as parsePathData
// requires. A comma-joined pair such as "50,2" would fail as an operand, and a lower-case letter
// would be rejected as an unknown command.
const char* const spades =
    "M 50 2 C 68 26 94 42 94 61 C 94 76 81 87 67 87 C 59 87 54 84.5 51.5 80 C 51.5 92 57 97 68 101 "
    "L 32 101 C 43 97 48.5 92 48.5 80 C 46 84.5 41 87 33 87 C 19 87 6 76 6 61 C 6 42 32 26 50 2 Z";

const char* const hearts =
    "M 50 88 C 18 62 4 42 4 24 C 4 9 16 -2 31 -2 C 42 -2 50 6 50 18 C 50 6 58 -2 69 -2 "
    "C 84 -2 96 9 96 24 C 96 42 82 62 50 88 Z";

const char* const diamonds = "M 50 0 L 92 50 L 50 100 L 8 50 Z";

const char* const clubs =
    "M 50.00 6.65 C 60.70 6.65 69.37 15.32 69.37 26.02 C 69.37 33.63 65.32 40.11 58.47 43.44 "
    "C 64.13 34.36 76.08 31.59 85.15 37.25 C 94.23 42.92 97.00 54.86 91.34 63.94 "
    "C 85.68 73.02 73.73 75.79 64.65 70.12 C 62.03 68.49 60.12 66.58 58.48 63.95 "
    "C 59.86 76.87 65.68 88.74 65.22 93.35 L 34.78 93.35 C 34.32 88.74 40.14 76.87 41.52 63.95 "
    "C 39.88 66.58 37.97 68.49 35.35 70.12 C 26.27 75.79 14.32 73.02 8.66 63.94 "
    "C 3.00 54.86 5.77 42.92 14.85 37.25 C 23.92 31.59 35.87 34.36 41.53 43.44 "
    "C 34.68 40.11 30.63 33.63 30.63 26.02 C 30.63 15.32 39.30 6.65 50.00 6.65 Z";

const char* const brandSpade =
    "M 50 2 C 68 26 94 42 94 61 C 94 76 81 87 67 87 C 62 87 57.5 86 55.5 82.5 C 55.5 92 59 97 68 101 "
    "L 32 101 C 41 97 44.5 92 44.5 82.5 C 42.5 86 38 87 33 87 C 19 87 6 76 6 61 C 6 42 32 26 50 2 Z";

}  // namespace suit_path_data

namespace {

// Reads token i as one operand. The bounds check comes first, so a command cut short at the end of
// the text, such as a trailing "L 3", throws std::out_of_range instead of indexing past the list.
double operand(const QStringList& tokens, qsizetype i) {
  if (i >= tokens.size()) {
    throw std::out_of_range("path data ends inside a command");
  }
  bool ok = false;
  const double value = tokens[i].toDouble(&ok);
  // The ok flag catches tokens like "1x" or an empty string. The isfinite test also rejects any
  // infinite or NaN value the conversion accepts.
  if (!ok || !std::isfinite(value)) {
    throw std::invalid_argument("Invalid double \"" + tokens[i].toStdString() + "\"");
  }
  return value;
}

}  // namespace

// The text is trimmed before splitting because leading white space would otherwise produce an
// empty first token, which matches no command and would throw PathFormatError. Empty or all-space
// text yields no tokens and returns an empty path.
QPainterPath parsePathData(const QString& data, const QString& where) {
  // Compiled once and reused by every call.
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  const QString trimmed = data.trimmed();
  const QStringList tokens = trimmed.isEmpty() ? QStringList() : trimmed.split(whiteSpace);
  QPainterPath path;
  // The fill rule is stored on the path itself, so it travels with each cached copy to every
  // painter.
  path.setFillRule(Qt::WindingFill);  // the shapes are filled non-zero
  // At the top of each loop pass, i points at a command letter. Each branch advances past the
  // letter and exactly the operands it read, e.g. "C" consumes 7 tokens. A short operand list
  // throws before i moves.
  qsizetype i = 0;
  while (i < tokens.size()) {
    const QString& command = tokens[i];
    if (command == QLatin1String("M")) {
      path.moveTo(operand(tokens, i + 1), operand(tokens, i + 2));
      i += 3;
    } else if (command == QLatin1String("L")) {
      path.lineTo(operand(tokens, i + 1), operand(tokens, i + 2));
      i += 3;
    } else if (command == QLatin1String("C")) {
      path.cubicTo(operand(tokens, i + 1), operand(tokens, i + 2), operand(tokens, i + 3),
                   operand(tokens, i + 4), operand(tokens, i + 5), operand(tokens, i + 6));
      i += 7;
    } else if (command == QLatin1String("Z")) {
      path.closeSubpath();
      i += 1;
    } else {
      // For a token "Q" parsed through parseSuitGlyphData the message reads: Unsupported SVG path
      // command "Q" in suit glyph data.
      throw PathFormatError("Unsupported SVG path command \"" + command.toStdString() + "\" " +
                            where.toStdString());
    }
  }
  return path;
}

QPainterPath parseSuitGlyphData(const QString& data) {
  return parsePathData(data, QStringLiteral("in suit glyph data"));
}

// Entries are indexed by the Suit's integer value, so the array order must follow that numbering.
// All four paths are parsed together on the first call for any suit.
const QPainterPath& suitPath(Suit suit) {
  // Built together on first use; the array never changes afterwards.
  static const QPainterPath paths[4] = {
      parseSuitGlyphData(QString::fromLatin1(suit_path_data::spades)),
      parseSuitGlyphData(QString::fromLatin1(suit_path_data::hearts)),
      parseSuitGlyphData(QString::fromLatin1(suit_path_data::diamonds)),
      parseSuitGlyphData(QString::fromLatin1(suit_path_data::clubs)),
  };
  const int index = static_cast<int>(suit);
  // Any value outside 0..3 throws instead of reading past the array. The check runs only after the
  // statics have been built.
  if (index < 0 || index > 3) throw std::invalid_argument("suitPath: not a suit");
  return paths[index];
}

// Uses the same once-only static pattern as suitPath, but for a single shape.
const QPainterPath& brandSpadePath() {
  static const QPainterPath path = parseSuitGlyphData(QString::fromLatin1(suit_path_data::brandSpade));
  return path;
}

}  // namespace zolv
