/*
 * Renders avatar portraits as vector art with QPainter and returns them as square images, chosen
 * by a string id. A static table maps each id to a painting function. Most entries wrap a Face
 * record that paintPerson draws in fixed back-to-front layers: background, torso, back hair, ears,
 * head, front hair, features, then braids and flower. Later layers cover earlier ones. The other
 * nine entries are standalone painters. All drawing uses a 256-unit square, and
 * paintAvatarPortrait scales the painter so that square fills the requested pixel size.
 */
#include "portraits/avatar_portraits.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace zolv {

namespace {

// Everything is drawn in a 256-unit square; the face sits in the middle so
// that a circular crop (as the seats show it) keeps the whole head.

QColor rgb(QRgb value) { return QColor::fromRgba(value); }
// At 100 or above the factor goes straight to QColor::lighter. Below 100 it is mirrored into
// darker(200 - factor). So shade(c, 90) becomes darker(110), about 10% darker, and shade(c, 78)
// becomes darker(122).
QColor shade(QRgb value, int factor) { return factor >= 100 ? rgb(value).lighter(factor) : rgb(value).darker(200 - factor); }
// Keeps the colour's RGB but replaces its alpha with a, a fraction from 0 to 1, whatever alpha the
// QRgb carried.
QColor alpha(QRgb value, double a) {
  QColor c = rgb(value);
  c.setAlphaF(static_cast<float>(a));
  return c;
}

// Each style chooses a branch in hairBack, for shapes behind the head, and in hairFront, for
// shapes over it; many styles use both. Hijab and beanie paint with Face::accent instead of the
// hair colour, and together with bald they switch the brows to a skin shade.
enum class Hair {
  bald, buzz, short_, sidePart, spiky, curlyShort, afro, long_, wavyLong, bob, bun, doubleBun, ponytail,
  braids, hijab, beanie, undercut,
};

// Grin and open share one filled outline and differ only in what is painted inside it; smile and
// soft are single strokes.
enum class Mouth { smile, grin, soft, open };

// Bit flags OR-ed together into Face::extras and tested with & in features(), except kFlower,
// which paintPerson tests. If both glasses flags are set, one frame pair is drawn, in the round
// shape.
enum Extra : unsigned {
  kGlasses = 1u << 0,
  kBeard = 1u << 1,
  kMoustache = 1u << 2,
  kStubble = 1u << 3,
  kEarrings = 1u << 4,
  kFreckles = 1u << 5,
  kBlush = 1u << 6,
  kLashes = 1u << 7,
  kBindi = 1u << 8,
  kFlower = 1u << 9,
  kHeadband = 1u << 10,
  kRoundGlasses = 1u << 11,
};

// Everything paintPerson needs for one generic portrait; the portrait table fills it in field
// order. The shirt colour has no effect when hair is hijab, because the torso is skipped for that
// style.
struct Face {
  QRgb bgInner;
  QRgb bgOuter;
  QRgb skin;
  Hair hair;
  QRgb hairColor;
  QRgb shirt;
  Mouth mouth;
  unsigned extras;
  QRgb accent;  // glasses frame, scarf, hat, flower, headband, as the extras need
};

namespace skin {
constexpr QRgb s1 = 0xFFF7D9C4;
constexpr QRgb s2 = 0xFFEDC3A2;
constexpr QRgb s3 = 0xFFD9A57F;
constexpr QRgb s4 = 0xFFBE8660;
constexpr QRgb s5 = 0xFF97623F;
constexpr QRgb s6 = 0xFF6B432D;
}  // namespace skin

namespace hair {
constexpr QRgb black = 0xFF1F1B1B;
constexpr QRgb darkBrown = 0xFF3E2B20;
constexpr QRgb brown = 0xFF6E4731;
constexpr QRgb auburn = 0xFF8E3A22;
constexpr QRgb blonde = 0xFFE3BA68;
constexpr QRgb ginger = 0xFFC9652F;
// features() compares hairColor against this exact constant to swap in fixed greys for brows and
// moustache, so silver hair must use this value to get them.
constexpr QRgb silver = 0xFFD4D2CE;
constexpr QRgb blueBlack = 0xFF232B3D;
constexpr QRgb pink = 0xFFE872A8;
}  // namespace hair

// --- shared shapes ------------------------------------------------------------

QPainterPath headPath() {
  QPainterPath p;
  // An oval spanning x 78..178 and y 58..176, made of four cubic quarter segments around x = 128.
  // Ears, caps, features and beards are all placed against these bounds.
  p.moveTo(128, 58);
  p.cubicTo(158, 58, 178, 82, 178, 114);
  p.cubicTo(178, 148, 156, 176, 128, 176);
  p.cubicTo(100, 176, 78, 148, 78, 114);
  p.cubicTo(78, 82, 98, 58, 128, 58);
  p.closeSubpath();
  return p;
}

QPainterPath circle(QPointF c, double r) {
  QPainterPath p;
  p.addEllipse(c, r, r);
  return p;
}

QPainterPath ellipse(QPointF c, double rx, double ry) {
  QPainterPath p;
  p.addEllipse(c, rx, ry);
  return p;
}

void fill(QPainter& p, const QPainterPath& path, const QColor& color) { p.fillPath(path, color); }

// Round caps and joins give short open strokes, such as brows, lashes and knit lines, rounded ends
// instead of square ones.
void stroke(QPainter& p, const QPainterPath& path, const QColor& color, double width) {
  QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.strokePath(path, pen);
}

void background(QPainter& p, QRgb inner, QRgb outer) {
  // The gradient centre sits above the canvas middle, behind the face. With radius 200 the bottom
  // corners, about 205 units from (128,96), fall just outside it and take the plain outer colour.
  QRadialGradient g(QPointF(128, 96), 200);
  g.setColorAt(0, rgb(inner));
  g.setColorAt(1, rgb(outer));
  p.fillRect(QRectF(0, 0, 256, 256), g);
}

// A five-pointed star centred on `c`.
QPainterPath star(QPointF c, double outer, double inner) {
  QPainterPath path;
  // Ten vertices alternate between the outer and inner radius in 36-degree steps, starting at -90
  // degrees so the first tip points straight up. For example, i = 1 lies at -54 degrees on the
  // inner radius.
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) path.moveTo(pt);
    else path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

// A flower of five round petals (a hibiscus or a blossom tucked in the hair).
void flower(QPainter& p, QPointF c, double r, QRgb petals) {
  // Five petals of radius 0.5r sit 0.62r from the centre, 72 degrees apart, starting at the top.
  // Adjacent petal centres are about 0.73r apart, under one diameter, so the petals overlap into
  // one shape. The yellow centre is drawn last. For r = 17, the petals have radius 8.5 and sit
  // 10.5 from the centre.
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
    fill(p, circle(QPointF(c.x() + r * 0.62 * std::cos(a), c.y() + r * 0.62 * std::sin(a)), r * 0.5),
         rgb(petals));
  }
  fill(p, circle(c, r * 0.3), rgb(0xFFFFD45C));
}

// Shoulders and a shirt with a collar.
void torso(QPainter& p, QRgb shirt, QRgb skinColor) {
  // The neck is drawn first and reaches y 204, so the shirt, whose top edge is at y 190, hides its
  // lower end. Only the part under the chin stays visible.
  QPainterPath neck;
  neck.addRoundedRect(QRectF(106, 146, 44, 58), 14, 14);
  fill(p, neck, shade(skinColor, 90));
  QPainterPath body;
  body.moveTo(26, 256);
  body.cubicTo(28, 214, 66, 196, 104, 190);
  body.lineTo(152, 190);
  body.cubicTo(190, 196, 228, 214, 230, 256);
  body.closeSubpath();
  fill(p, body, rgb(shirt));
  QPainterPath collar;
  // A V of skin at the neckline, from (104,190) down to (128,216). The stroke that follows is a
  // darker shirt line just outside it, reaching (128,220), which outlines the collar.
  collar.moveTo(104, 190);
  collar.lineTo(128, 216);
  collar.lineTo(152, 190);
  collar.cubicTo(144, 196, 112, 196, 104, 190);
  fill(p, collar, shade(skinColor, 90));
  stroke(p, [] {
    QPainterPath c;
    c.moveTo(100, 190);
    c.lineTo(128, 220);
    c.lineTo(156, 190);
    return c;
  }(), shade(shirt, 80), 5);
}

void ears(QPainter& p, QRgb skinColor) {
  // The ears are centred on the head's side edges at x 80 and 176, and are painted before the head
  // so its fill hides their inner halves. The inner ellipse is nudged 1.5 units toward the face.
  for (double x : {80.0, 176.0}) {
    fill(p, ellipse(QPointF(x, 120), 9, 13), rgb(skinColor));
    fill(p, ellipse(QPointF(x + (x < 128 ? 1.5 : -1.5), 121), 4, 7), shade(skinColor, 88));
  }
}

// --- hair ----------------------------------------------------------------------

// The cap of short hair with its fringe.
QPainterPath shortCap() {
  // The path runs up over the crown from (76,124) to (180,124), then back along a lower fringe
  // through (164,84) and (92,82). The fill is therefore a band that leaves the forehead bare below
  // the fringe.
  QPainterPath p;
  p.moveTo(76, 124);
  p.cubicTo(68, 72, 98, 44, 130, 46);
  p.cubicTo(162, 46, 188, 72, 180, 124);
  p.cubicTo(178, 104, 172, 92, 164, 84);
  p.cubicTo(142, 94, 110, 92, 92, 82);
  p.cubicTo(84, 92, 79, 106, 76, 124);
  p.closeSubpath();
  return p;
}

QPainterPath buzzCap() {
  // A thin shell between the outer crown curve at y 52 and an inner curve at y 78, both ending at
  // y 112. It is reused as a base by undercut, curlyShort and beanie.
  QPainterPath p;
  p.moveTo(79, 112);
  p.cubicTo(76, 70, 102, 52, 128, 52);
  p.cubicTo(154, 52, 180, 70, 177, 112);
  p.cubicTo(170, 88, 152, 78, 128, 78);
  p.cubicTo(104, 78, 86, 88, 79, 112);
  p.closeSubpath();
  return p;
}

QPainterPath sidePartCap() {
  // The fringe edge slopes from (154,78) down to (82,102), so the hair hangs lower on the left
  // side of the forehead.
  QPainterPath p;
  p.moveTo(76, 124);
  p.cubicTo(68, 70, 100, 40, 134, 42);
  p.cubicTo(168, 44, 190, 72, 180, 124);
  p.cubicTo(178, 100, 170, 86, 154, 78);
  p.cubicTo(132, 94, 104, 100, 82, 102);
  p.cubicTo(78, 110, 77, 116, 76, 124);
  p.closeSubpath();
  return p;
}

QPainterPath centrePartCap() {
  // The inner edge peaks at (128,66), giving a centre parting that opens both ways. The sides
  // reach y 134, lower than the short cap, to frame the cheeks of long styles.
  QPainterPath p;
  p.moveTo(77, 134);
  p.cubicTo(70, 74, 100, 46, 128, 46);
  p.cubicTo(156, 46, 186, 74, 179, 134);
  p.cubicTo(172, 100, 154, 80, 128, 66);
  p.cubicTo(102, 80, 84, 100, 77, 134);
  p.closeSubpath();
  return p;
}

QPainterPath spikyCap() {
  QPainterPath p;
  p.moveTo(76, 122);
  // The top edge is straight segments through these tips, alternating high and low y to form
  // spikes. The lower edge repeats the shortCap fringe curves.
  const QPointF tips[] = {{72, 78}, {86, 66}, {88, 44}, {106, 58}, {118, 34}, {132, 54},
                          {150, 36}, {158, 58}, {178, 48}, {174, 72}, {188, 78}};
  for (const QPointF& t : tips) p.lineTo(t);
  p.lineTo(180, 122);
  p.cubicTo(178, 104, 172, 92, 164, 84);
  p.cubicTo(142, 94, 110, 92, 92, 82);
  p.cubicTo(84, 92, 79, 106, 76, 122);
  p.closeSubpath();
  return p;
}

// A cloud of curls along the top of the head.
QPainterPath curls(QPointF centre, double radius, double curl, double from, double to, int count) {
  // With winding fill, the overlapping ellipses fill as one solid mass. With odd-even fill, their
  // overlaps would come out as holes.
  QPainterPath p;
  p.setFillRule(Qt::WindingFill);
  for (int i = 0; i < count; ++i) {
    // The angles are in degrees, spread evenly from `from` to `to` inclusive, and y grows
    // downward, so angles near 270 lie above the centre. For the afro back, 150 to 390 over 12
    // curls gives steps of about 21.8 degrees. That arc runs from lower left, over the top, to
    // lower right.
    const double a = (from + (to - from) * i / (count - 1)) * std::numbers::pi / 180;
    p.addEllipse(QPointF(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a)), curl, curl);
  }
  return p;
}

QPainterPath longBack() {
  // The straight sides reach y 210, well below the chin at 176. The bottom bows down toward y 226
  // through its quad control point, so long hair shows beside and below the jaw.
  QPainterPath p;
  p.moveTo(66, 210);
  p.lineTo(68, 110);
  p.cubicTo(68, 64, 96, 40, 128, 40);
  p.cubicTo(160, 40, 188, 64, 188, 110);
  p.lineTo(190, 210);
  p.quadTo(128, 226, 66, 210);
  p.closeSubpath();
  return p;
}

QPainterPath wavyBack() {
  QPainterPath p;
  // The sides swing out to about x 48 and 208 through alternating curves, giving a wave before
  // they meet the bottom curve near y 214–232.
  p.moveTo(70, 214);
  p.cubicTo(52, 190, 76, 170, 60, 146);
  p.cubicTo(48, 120, 66, 100, 68, 96);
  p.cubicTo(76, 56, 100, 38, 128, 38);
  p.cubicTo(156, 38, 180, 56, 188, 96);
  p.cubicTo(190, 100, 208, 120, 196, 146);
  p.cubicTo(180, 170, 204, 190, 186, 214);
  p.quadTo(128, 232, 70, 214);
  p.closeSubpath();
  return p;
}

QPainterPath bobBack() {
  QPainterPath p;
  // The sides stop at y 172, and the corners are rounded with a radius of about 10 using quadTo,
  // giving a blunt bob cut just under the chin.
  p.moveTo(68, 162);
  p.lineTo(68, 108);
  p.cubicTo(68, 62, 98, 42, 128, 42);
  p.cubicTo(158, 42, 188, 62, 188, 108);
  p.lineTo(188, 162);
  p.quadTo(188, 172, 178, 172);
  p.lineTo(78, 172);
  p.quadTo(68, 172, 68, 162);
  p.closeSubpath();
  return p;
}

QPainterPath bangs() {
  // The crown runs from (76,126) over to (180,126), then up to (176,98) and back across a shallow
  // curve to (80,98). This covers the forehead down to roughly y 94–98.
  QPainterPath p;
  p.moveTo(76, 126);
  p.cubicTo(70, 72, 100, 48, 128, 48);
  p.cubicTo(156, 48, 186, 72, 180, 126);
  p.lineTo(176, 98);
  p.quadTo(128, 90, 80, 98);
  p.closeSubpath();
  return p;
}

void braid(QPainter& p, double x, QRgb color) {
  // Six links, each 22 tall, step 17 apart from y 136 down to 221, so neighbours overlap by 5. A
  // darker outline separates them. The gold tie sits at y 234, just under the last link.
  for (int i = 0; i < 6; ++i) {
    const QPointF c(x, 136 + i * 17.0);
    fill(p, ellipse(c, 10, 11), rgb(color));
    stroke(p, ellipse(c, 10, 11), shade(color, 78), 2);
  }
  fill(p, ellipse(QPointF(x, 136 + 6 * 17.0 - 4), 5, 3), rgb(0xFFE8C15A));
}

void hairBack(QPainter& p, const Face& f) {
  // Paints the parts of the hair that lie behind the head. It runs after the torso and before the
  // ears and head, so this hair covers the shirt but not the face. Styles without a case here draw
  // nothing behind the head.
  const QColor c = rgb(f.hairColor);
  switch (f.hair) {
    case Hair::long_:
    case Hair::braids:
      fill(p, longBack(), c);
      break;
    case Hair::wavyLong:
      fill(p, wavyBack(), c);
      break;
    case Hair::bob:
      fill(p, bobBack(), c);
      break;
    case Hair::afro: {
      // Twelve curls of radius 28 on a ring of radius 60 around (128,104), plus one large ellipse
      // that fills the gaps between them.
      QPainterPath cloud = curls(QPointF(128, 104), 60, 28, 150, 390, 12);
      cloud.addEllipse(QPointF(128, 100), 70, 60);
      fill(p, cloud, c);
      break;
    }
    case Hair::bun:
      fill(p, circle(QPointF(128, 44), 24), c);
      break;
    case Hair::doubleBun:
      fill(p, circle(QPointF(86, 62), 22), c);
      fill(p, circle(QPointF(170, 62), 22), c);
      break;
    case Hair::ponytail: {
      // save and restore confine the translate and rotate to the ponytail. The ellipse is built at
      // the origin, so after translating it hangs at (184,130), tilted 14 degrees.
      p.save();
      p.translate(184, 130);
      p.rotate(-14);
      fill(p, ellipse(QPointF(0, 0), 22, 62), c);
      p.restore();
      break;
    }
    case Hair::hijab: {
      // The scarf uses the accent colour and runs to the bottom edge. paintPerson skips the torso
      // and ears for this style, so the scarf stands in for both.
      QPainterPath scarf;
      scarf.moveTo(50, 256);
      scarf.cubicTo(50, 204, 60, 172, 64, 120);
      scarf.cubicTo(64, 64, 94, 36, 128, 36);
      scarf.cubicTo(162, 36, 192, 64, 192, 120);
      scarf.cubicTo(196, 172, 206, 204, 206, 256);
      scarf.closeSubpath();
      fill(p, scarf, rgb(f.accent));
      break;
    }
    default:
      break;
  }
}

void hairFront(QPainter& p, const Face& f) {
  const QColor c = rgb(f.hairColor);
  // A translucent white highlight, drawn as an arc across the crown by styles that call glossArc.
  const QColor gloss = alpha(0xFFFFFFFF, 0.16);
  // The argument y sets the highlight's height: the arc runs from (100, y+8) up to (140, y-2). For
  // example, glossArc(58) spans y 54..66.
  auto glossArc = [&](double y) {
    QPainterPath arc;
    arc.moveTo(100, y + 8);
    arc.quadTo(118, y - 4, 140, y - 2);
    stroke(p, arc, gloss, 5);
  };
  // Paints hair that lies over the head and forehead, after the head fill and before the features.
  // The switch has a case for each Hair value, including those that draw nothing here.
  switch (f.hair) {
    case Hair::bald:
      break;
    case Hair::buzz:
      fill(p, buzzCap(), c);
      break;
    case Hair::short_:
      fill(p, shortCap(), c);
      glossArc(58);
      break;
    case Hair::sidePart:
      fill(p, sidePartCap(), c);
      glossArc(54);
      break;
    case Hair::undercut: {
      // The buzz cap in darker(130) of the hair colour reads as shaved sides. The swept top that
      // follows is filled in the full hair colour.
      fill(p, buzzCap(), shade(f.hairColor, 70));
      QPainterPath top;
      top.moveTo(92, 70);
      top.cubicTo(96, 40, 150, 30, 176, 56);
      top.cubicTo(186, 70, 182, 96, 174, 104);
      top.cubicTo(160, 80, 120, 92, 92, 70);
      top.closeSubpath();
      fill(p, top, c);
      break;
    }
    case Hair::spiky:
      fill(p, spikyCap(), c);
      break;
    case Hair::curlyShort: {
      // Nine curls of radius 15, spaced 18.5 degrees apart from 196 to 344 (over the top), are
      // merged with the buzz cap. Winding fill plus simplified() turns all the overlapping
      // outlines into one outline before filling.
      QPainterPath cap = buzzCap();
      cap.addPath(curls(QPointF(128, 108), 50, 15, 196, 344, 9));
      cap.setFillRule(Qt::WindingFill);
      fill(p, cap.simplified(), c);
      break;
    }
    case Hair::afro:
      // A smaller row of curls along the hairline in front of the head. Eight curls of radius 13
      // on a ring of radius 44 around y 106 put the topmost curls near y 62.
      fill(p, curls(QPointF(128, 106), 44, 13, 205, 335, 8), c);
      break;
    case Hair::long_:
    case Hair::wavyLong:
    case Hair::braids:
      fill(p, centrePartCap(), c);
      break;
    case Hair::bob:
      fill(p, bangs(), c);
      break;
    case Hair::bun:
    case Hair::doubleBun:
    // Bun, doubleBun and ponytail share this swept-back cap; their knots come from hairBack.
    case Hair::ponytail: {
      // Hair drawn back from the forehead.
      QPainterPath cap;
      cap.moveTo(77, 122);
      cap.cubicTo(70, 70, 100, 46, 128, 46);
      cap.cubicTo(156, 46, 186, 70, 179, 122);
      cap.cubicTo(174, 94, 156, 76, 128, 74);
      cap.cubicTo(100, 76, 82, 94, 77, 122);
      cap.closeSubpath();
      fill(p, cap, c);
      glossArc(56);
      break;
    }
    case Hair::hijab: {
      QPainterPath frame;
      frame.addEllipse(QPointF(128, 114), 62, 70);
      // Subtracting a smaller ellipse, shifted 10 units lower, leaves a ring that is thicker above
      // the face. The face shows through the opening.
      frame = frame.subtracted(ellipse(QPointF(128, 124), 45, 55));
      fill(p, frame, rgb(f.accent));
      QPainterPath fold;
      fold.moveTo(84, 84);
      fold.quadTo(128, 58, 172, 84);
      stroke(p, fold, shade(f.accent, 85), 4);
      break;
    }
    case Hair::beanie: {
      // The hair cap goes first so a rim of hair shows below the cuff. The dome, ribs, cuff and
      // pom-pom are then painted over it in accent shades.
      fill(p, buzzCap(), c);
      QPainterPath dome;
      dome.moveTo(72, 100);
      dome.cubicTo(72, 50, 100, 30, 128, 30);
      dome.cubicTo(156, 30, 184, 50, 184, 100);
      dome.closeSubpath();
      fill(p, dome, rgb(f.accent));
      for (double x : {100.0, 128.0, 156.0}) {
        QPainterPath rib;
        rib.moveTo(x, 92);
        // Each rib leans outward by (x - 128) times 0.3 at its top. The x = 100 rib ends at 91.6,
        // the centre rib stays vertical, and the x = 156 rib ends at 164.4.
        rib.quadTo(x + (x - 128) * 0.1, 50, x + (x - 128) * 0.3, 38);
        stroke(p, rib, shade(f.accent, 88), 3);
      }
      QPainterPath cuff;
      cuff.addRoundedRect(QRectF(68, 86, 120, 24), 11, 11);
      fill(p, cuff, shade(f.accent, 82));
      // Knit marks every 8 units from x 78 to 174 give thirteen short vertical strokes across the
      // cuff.
      for (double x = 78; x < 182; x += 8) {
        QPainterPath knit;
        knit.moveTo(x, 91);
        knit.lineTo(x, 105);
        stroke(p, knit, shade(f.accent, 68), 2.5);
      }
      // A pom-pom from six curls of radius 9 on a ring of radius 7 around (128,26), at 60-degree
      // steps from 0 to 300.
      fill(p, curls(QPointF(128, 26), 7, 9, 0, 300, 6), rgb(0xFFF5F2EC));
      break;
    }
  }
}

// --- features ------------------------------------------------------------------

void features(QPainter& p, const Face& f) {
  // Draws brows, eyes, nose and any extras, then the mouth, moustache, bindi, glasses, earrings
  // and headband. The beard is filled before the mouth and the moustache after it, so the mouth
  // shows over the beard while the moustache covers the upper lip.
  const QColor ink = rgb(0xFF2A2220);
  // Bald, hijab and beanie faces take their brow colour from the skin, via darker(145). Silver
  // hair gets a fixed grey. Any other hair colour is darkened slightly, via darker(110).
  const QColor brow = f.hair == Hair::bald || f.hair == Hair::hijab || f.hair == Hair::beanie
                          ? shade(f.skin, 55)
                          : (f.hairColor == hair::silver ? rgb(0xFF9A9690) : shade(f.hairColor, 90));
  // Brows.
  for (double x : {108.0, 148.0}) {
    // Brows are arcs over the eyes at x 108 and 148, peaking near y 100.
    QPainterPath b;
    b.moveTo(x - 11, 104);
    b.quadTo(x, 97, x + 11, 103);
    stroke(p, b, brow, 4.5);
  }
  // Eyes.
  for (double x : {108.0, 148.0}) {
    // Each eye is a dark oval with a small white highlight offset up and to the right.
    fill(p, ellipse(QPointF(x, 118), 6, 7.5), ink);
    fill(p, circle(QPointF(x + 2, 115.5), 2.2), rgb(0xFFFFFFFF));
    if (f.extras & kLashes) {
      QPainterPath lash;
      // s is -1 for the left eye and +1 for the right, so each lash flick points away from the
      // nose.
      const double s = x < 128 ? -1 : 1;
      lash.moveTo(x + s * 5, 113);
      lash.lineTo(x + s * 10, 109);
      stroke(p, lash, ink, 2.5);
    }
  }
  // Nose.
  QPainterPath nose;
  // The nose is an open curve, not a filled shape, drawn in darker(122) of the skin.
  nose.moveTo(129, 124);
  nose.quadTo(122, 138, 131, 140);
  stroke(p, nose, shade(f.skin, 78), 3);

  if (f.extras & kBlush) {
    // The blush patches are 30% opaque so the skin shows through.
    fill(p, ellipse(QPointF(98, 140), 11, 6.5), alpha(0xFFFF6F7A, 0.3));
    fill(p, ellipse(QPointF(158, 140), 11, 6.5), alpha(0xFFFF6F7A, 0.3));
  }
  if (f.extras & kFreckles) {
    // Four freckle dots on each cheek, mirrored roughly about x = 128.
    const QPointF dots[] = {{94, 134}, {100, 138}, {96, 141}, {104, 135}, {152, 135}, {160, 138}, {156, 141},
                            {164, 134}};
    for (const QPointF& d : dots) fill(p, circle(d, 1.6), shade(f.skin, 62));
  }
  if (f.extras & kStubble) {
    // A crescent between the jaw line and a curve at y 146 around the mouth. It is filled in the
    // hair colour at 28% opacity so it reads as shadow rather than hair.
    QPainterPath jaw;
    jaw.moveTo(82, 132);
    jaw.cubicTo(88, 166, 108, 176, 128, 176);
    jaw.cubicTo(148, 176, 168, 166, 174, 132);
    jaw.cubicTo(164, 150, 150, 146, 128, 146);
    jaw.cubicTo(106, 146, 92, 150, 82, 132);
    jaw.closeSubpath();
    fill(p, jaw, alpha(f.hairColor, 0.28));
  }
  if (f.extras & kBeard) {
    // The outer edge follows the jaw from y 116 down to 192. The inner edge rises to about y 141
    // around the mouth, so the lips area stays open.
    QPainterPath beard;
    beard.moveTo(79, 116);
    beard.cubicTo(80, 168, 104, 192, 128, 192);
    beard.cubicTo(152, 192, 176, 168, 177, 116);
    beard.cubicTo(170, 140, 160, 146, 150, 146);
    beard.cubicTo(140, 141, 116, 141, 106, 146);
    beard.cubicTo(96, 146, 86, 140, 79, 116);
    beard.closeSubpath();
    fill(p, beard, rgb(f.hairColor));
  }
  // Mouth.
  const QColor lips = rgb(0xFF8C3B3E);
  switch (f.mouth) {
    case Mouth::smile: {
      QPainterPath m;
      m.moveTo(114, 152);
      m.quadTo(128, 163, 142, 152);
      // A bearded smile is stroked in a pale colour instead of the lip colour, so the line stays
      // visible on the beard fill.
      stroke(p, m, (f.extras & kBeard) ? rgb(0xFFF0E4DA) : lips, 4);
      break;
    }
    case Mouth::soft: {
      QPainterPath m;
      m.moveTo(119, 154);
      m.quadTo(128, 159, 137, 154);
      stroke(p, m, lips, 4);
      break;
    }
    case Mouth::grin:
    case Mouth::open: {
      // The shared mouth shape: a nearly flat top from x 112 to 144, curving down to y 168, filled
      // dark.
      QPainterPath m;
      m.moveTo(112, 149);
      m.quadTo(128, 151, 144, 149);
      m.quadTo(142, 168, 128, 168);
      m.quadTo(114, 168, 112, 149);
      m.closeSubpath();
      fill(p, m, rgb(0xFF6E2A2E));
      if (f.mouth == Mouth::grin) {
        // The clip limits the next fill to the mouth outline. A grin gets a white band across the
        // top, and an open mouth gets a pink tongue at the bottom. save and restore drop the clip
        // again.
        p.save();
        p.setClipPath(m);
        fill(p, ellipse(QPointF(128, 148), 16, 6), rgb(0xFFFFFFFF));
        p.restore();
      } else {
        p.save();
        p.setClipPath(m);
        fill(p, ellipse(QPointF(128, 170), 10, 7), rgb(0xFFE0707A));
        p.restore();
      }
      break;
    }
  }
  if (f.extras & kMoustache) {
    QPainterPath m;
    m.moveTo(128, 143);
    m.cubicTo(120, 138, 106, 140, 104, 150);
    m.cubicTo(112, 147, 120, 149, 128, 147);
    m.cubicTo(136, 149, 144, 147, 152, 150);
    m.cubicTo(150, 140, 136, 138, 128, 143);
    m.closeSubpath();
    // The moustache is filled after the mouth so it overlaps the upper lip. Silver hair gets a
    // fixed grey here rather than the silver itself.
    fill(p, m, rgb(f.hairColor == hair::silver ? 0xFFBDBAB4 : f.hairColor));
  }
  if (f.extras & kBindi) fill(p, circle(QPointF(128, 104), 3.2), rgb(0xFFD8284A));
  // Either glasses flag draws a frame in the accent colour. The round shape is used whenever
  // kRoundGlasses is set, and 32×24 rounded rectangles otherwise.
  if (f.extras & (kGlasses | kRoundGlasses)) {
    const QColor frame = rgb(f.accent);
    for (double x : {108.0, 148.0}) {
      QPainterPath lens;
      if (f.extras & kRoundGlasses) lens.addEllipse(QPointF(x, 118), 14, 14);
      else lens.addRoundedRect(QRectF(x - 16, 106, 32, 24), 8, 8);
      // Each lens gets a faint white tint before its rim is stroked, so the eyes stay visible
      // behind it.
      fill(p, lens, alpha(0xFFFFFFFF, 0.12));
      stroke(p, lens, frame, 4);
    }
    QPainterPath bridge;
    bridge.moveTo(122, 116);
    bridge.quadTo(128, 111, 134, 116);
    stroke(p, bridge, frame, 4);
    QPainterPath arms;
    // Two separate subpaths form the temple arms. They run from the lens edges out to the ear
    // centres at x 80 and 176.
    arms.moveTo(92, 114);
    arms.lineTo(80, 110);
    arms.moveTo(164, 114);
    arms.lineTo(176, 110);
    stroke(p, arms, frame, 4);
  }
  if (f.extras & kEarrings) {
    // The studs hang at y 138, just below the ear ovals, which end at y 133.
    fill(p, circle(QPointF(80, 138), 4.5), rgb(0xFFF1C34E));
    fill(p, circle(QPointF(176, 138), 4.5), rgb(0xFFF1C34E));
  }
  if (f.extras & kHeadband) {
    QPainterPath band;
    band.moveTo(76, 92);
    band.quadTo(128, 64, 180, 92);
    stroke(p, band, rgb(f.accent), 9);
    // The dots follow the band's arc. The curve peaks at y 78 at x = 128, and at x 104 or 152 it
    // lies near y 81, so the middle dot is placed higher.
    for (double x : {104.0, 128.0, 152.0}) fill(p, circle(QPointF(x, x == 128 ? 78 : 81), 2.6), rgb(0xFFF5F2EC));
  }
}

void paintPerson(QPainter& p, const Face& f) {
  // The layering order is the whole composition. Each step paints over the earlier ones, with no
  // clipping between them.
  background(p, f.bgInner, f.bgOuter);
  // Hijab faces skip the torso because the scarf drawn in hairBack already reaches the bottom
  // edge.
  if (f.hair != Hair::hijab) torso(p, f.shirt, f.skin);
  hairBack(p, f);
  // The scarf covers the ears and the neck.
  if (f.hair != Hair::hijab) ears(p, f.skin);
  // The head fill comes after the back hair and ears, so it covers their inner parts.
  fill(p, headPath(), rgb(f.skin));
  // A soft shadow under the hair line keeps the face from looking flat.
  fill(p, ellipse(QPointF(128, 170), 34, 8), alpha(0xFF000000, 0.06));
  hairFront(p, f);
  features(p, f);
  // The braids are drawn after the features so they lie over the sides of the face and any extras
  // at x 74 and 182.
  if (f.hair == Hair::braids) {
    braid(p, 74, f.hairColor);
    braid(p, 182, f.hairColor);
  }
  // The flower is painted last, on the upper right of the head over any hair or hat, with petals
  // in the accent colour.
  if (f.extras & kFlower) flower(p, QPointF(170, 72), 17, f.accent);
}

// --- the nine special portraits ------------------------------------------------

void paintRobot(QPainter& p) {
  // Builds the robot in back-to-front order: torso with chest light, neck, antenna, side ears,
  // metal head, visor with eyes, mouth slots and corner bolts.
  background(p, 0xFF7FB7FF, 0xFF2B4C8C);
  QPainterPath body;
  body.addRoundedRect(QRectF(52, 196, 152, 80), 26, 26);
  fill(p, body, rgb(0xFF8E99A8));
  fill(p, circle(QPointF(128, 222), 10), rgb(0xFFFF5A7E));
  QPainterPath neck;
  // The neck spans y 176..200, so the head, which ends at y 180, hides its top. Its lower end
  // overlaps the body, which starts at y 196.
  neck.addRect(QRectF(112, 176, 32, 24));
  fill(p, neck, rgb(0xFF6D7785));
  stroke(p, [] {
    QPainterPath a;
    a.moveTo(128, 56);
    a.lineTo(128, 30);
    return a;
  }(), rgb(0xFF6D7785), 6);
  fill(p, circle(QPointF(128, 26), 10), rgb(0xFFFFC94A));
  for (double x : {62.0, 194.0}) {
    QPainterPath ear;
    ear.addRoundedRect(QRectF(x - 10, 100, 20, 40), 6, 6);
    fill(p, ear, rgb(0xFF6D7785));
  }
  QPainterPath head;
  head.addRoundedRect(QRectF(68, 56, 120, 124), 30, 30);
  QLinearGradient metal(QPointF(68, 56), QPointF(188, 180));
  metal.setColorAt(0, rgb(0xFFDCE3EC));
  metal.setColorAt(1, rgb(0xFFA7B2C1));
  p.fillPath(head, metal);
  QPainterPath visor;
  visor.addRoundedRect(QRectF(82, 84, 92, 46), 20, 20);
  fill(p, visor, rgb(0xFF1C2533));
  for (double x : {108.0, 148.0}) {
    fill(p, circle(QPointF(x, 107), 14), alpha(0xFF5CF2FF, 0.25));
    fill(p, circle(QPointF(x, 107), 8.5), rgb(0xFF5CF2FF));
    fill(p, circle(QPointF(x + 3, 104), 2.5), rgb(0xFFFFFFFF));
  }
  // Five slots step 12.5 from x 98, and the last ends at 156, so the row is centred on the head.
  for (int i = 0; i < 5; ++i) {
    QPainterPath slot;
    slot.addRoundedRect(QRectF(98 + i * 12.5, 148, 8, 16), 3, 3);
    fill(p, slot, rgb(0xFF4A5566));
  }
  // The four bolts sit near the corners of the head rectangle, 12 units in from each side.
  for (const QPointF bolt : {QPointF(80, 68), QPointF(176, 68), QPointF(80, 168), QPointF(176, 168)}) {
    fill(p, circle(bolt, 3.5), rgb(0xFF7D8897));
  }
}

void paintFox(QPainter& p) {
  background(p, 0xFFB9E4A8, 0xFF3F7A4A);
  const QColor orange = rgb(0xFFF07B2E);
  QPainterPath body;
  body.moveTo(40, 256);
  body.cubicTo(48, 210, 90, 194, 128, 194);
  body.cubicTo(166, 194, 208, 210, 216, 256);
  body.closeSubpath();
  fill(p, body, orange);
  QPainterPath chest;
  chest.moveTo(96, 256);
  chest.cubicTo(100, 214, 156, 214, 160, 256);
  chest.closeSubpath();
  fill(p, chest, rgb(0xFFFFF4E8));
  // side mirrors each ear about x = 128. The ears are drawn before the head, so the head covers
  // their bases.
  for (int side : {-1, 1}) {
    QPainterPath ear;
    ear.moveTo(128 + side * 24, 78);
    ear.lineTo(128 + side * 62, 26);
    ear.lineTo(128 + side * 66, 100);
    ear.closeSubpath();
    fill(p, ear, orange);
    QPainterPath inner;
    inner.moveTo(128 + side * 36, 78);
    inner.lineTo(128 + side * 58, 44);
    inner.lineTo(128 + side * 58, 90);
    inner.closeSubpath();
    fill(p, inner, rgb(0xFF3A2418));
  }
  QPainterPath head;
  head.moveTo(128, 70);
  head.cubicTo(170, 70, 196, 96, 194, 128);
  head.cubicTo(192, 150, 160, 176, 128, 196);
  head.cubicTo(96, 176, 64, 150, 62, 128);
  head.cubicTo(60, 96, 86, 70, 128, 70);
  head.closeSubpath();
  fill(p, head, orange);
  QPainterPath cheeks;
  // The white cheek area shares the head's lower outline. Its top edge dips to (128,152), giving a
  // muzzle shape below the eyes.
  cheeks.moveTo(62, 128);
  cheeks.cubicTo(86, 128, 110, 136, 128, 152);
  cheeks.cubicTo(146, 136, 170, 128, 194, 128);
  cheeks.cubicTo(192, 150, 160, 176, 128, 196);
  cheeks.cubicTo(96, 176, 64, 150, 62, 128);
  cheeks.closeSubpath();
  fill(p, cheeks, rgb(0xFFFFF4E8));
  for (double x : {104.0, 152.0}) {
    fill(p, ellipse(QPointF(x, 118), 7, 9), rgb(0xFF2A1A14));
    fill(p, circle(QPointF(x + 2, 115), 2.4), rgb(0xFFFFFFFF));
  }
  fill(p, ellipse(QPointF(128, 172), 10, 7), rgb(0xFF2A1A14));
}

void paintOwl(QPainter& p) {
  background(p, 0xFF6A5ACD, 0xFF221A4A);
  // A pale disc with a second, darker disc offset up-left over it leaves a crescent moon.
  fill(p, circle(QPointF(210, 46), 18), rgb(0xFFFFF3C4));
  fill(p, circle(QPointF(202, 40), 16), rgb(0xFF3E3380));
  const QColor brown = rgb(0xFF8A5A36);
  QPainterPath body;
  body.moveTo(56, 256);
  body.cubicTo(48, 150, 70, 60, 128, 60);
  body.cubicTo(186, 60, 208, 150, 200, 256);
  body.closeSubpath();
  fill(p, body, brown);
  for (int side : {-1, 1}) {
    QPainterPath tuft;
    tuft.moveTo(128 + side * 38, 70);
    tuft.lineTo(128 + side * 62, 36);
    tuft.lineTo(128 + side * 66, 92);
    tuft.closeSubpath();
    fill(p, tuft, brown);
  }
  QPainterPath belly = ellipse(QPointF(128, 206), 48, 56);
  fill(p, belly, rgb(0xFFE9CFA6));
  // Three rows of three V-shaped feather marks on the belly. Odd rows shift 11 units right, so row
  // 1 starts at x 117, y 196.
  for (int row = 0; row < 3; ++row) {
    for (int i = -1; i <= 1; ++i) {
      QPainterPath v;
      const double x = 128 + i * 22 + (row % 2) * 11;
      const double y = 176 + row * 20;
      v.moveTo(x - 7, y);
      v.quadTo(x, y + 8, x + 7, y);
      stroke(p, v, rgb(0xFFB98D5E), 3);
    }
  }
  for (double x : {98.0, 158.0}) {
    fill(p, circle(QPointF(x, 118), 30), rgb(0xFFF6E7C8));
    fill(p, circle(QPointF(x, 118), 20), rgb(0xFFFFB627));
    fill(p, circle(QPointF(x, 118), 11), rgb(0xFF1C1410));
    fill(p, circle(QPointF(x + 4, 113), 3.5), rgb(0xFFFFFFFF));
  }
  QPainterPath beak;
  beak.moveTo(116, 142);
  beak.lineTo(140, 142);
  beak.lineTo(128, 164);
  beak.closeSubpath();
  fill(p, beak, rgb(0xFFF2A03D));
}

void paintCat(QPainter& p) {
  background(p, 0xFFFFD3E2, 0xFFC8577F);
  const QColor fur = rgb(0xFF9AA1AD);
  const QColor dark = rgb(0xFF6C7380);
  QPainterPath body;
  body.moveTo(44, 256);
  body.cubicTo(52, 212, 90, 196, 128, 196);
  body.cubicTo(166, 196, 204, 212, 212, 256);
  body.closeSubpath();
  fill(p, body, fur);
  // The ears are drawn before the head ellipse, which covers their bases. Each inner ear is a
  // smaller pink triangle inside.
  for (int side : {-1, 1}) {
    QPainterPath ear;
    ear.moveTo(128 + side * 20, 74);
    ear.lineTo(128 + side * 60, 34);
    ear.lineTo(128 + side * 66, 106);
    ear.closeSubpath();
    fill(p, ear, fur);
    QPainterPath inner;
    inner.moveTo(128 + side * 34, 76);
    inner.lineTo(128 + side * 56, 52);
    inner.lineTo(128 + side * 58, 96);
    inner.closeSubpath();
    fill(p, inner, rgb(0xFFF4A7BE));
  }
  fill(p, ellipse(QPointF(128, 130), 70, 62), fur);
  // Tabby stripes on the forehead.
  for (int i = -1; i <= 1; ++i) {
    QPainterPath stripe;
    stripe.moveTo(128 + i * 14, 70);
    stripe.lineTo(128 + i * 12, 92);
    stroke(p, stripe, dark, 5);
  }
  fill(p, ellipse(QPointF(128, 160), 30, 20), rgb(0xFFE9EBEF));
  for (double x : {100.0, 156.0}) {
    fill(p, ellipse(QPointF(x, 124), 11, 13), rgb(0xFF9BD35A));
    // Narrow pupils, 3.5 wide and 11 tall, over green irises give slit eyes.
    fill(p, ellipse(QPointF(x, 124), 3.5, 11), rgb(0xFF1C1E22));
    fill(p, circle(QPointF(x + 4, 119), 2.4), rgb(0xFFFFFFFF));
  }
  QPainterPath nose;
  nose.moveTo(121, 148);
  nose.lineTo(135, 148);
  nose.lineTo(128, 156);
  nose.closeSubpath();
  fill(p, nose, rgb(0xFFF27C9A));
  QPainterPath mouth;
  // Both curves start at the nose tip; the second moveTo begins a separate subpath, so the mouth
  // is drawn as two curls with one stroke.
  mouth.moveTo(128, 156);
  mouth.quadTo(128, 166, 118, 166);
  mouth.moveTo(128, 156);
  mouth.quadTo(128, 166, 138, 166);
  stroke(p, mouth, rgb(0xFF4A4E58), 3);
  QPainterPath whiskers;
  // Three whiskers per side fan out: they start at y 156, 162 and 168 and end at y 146, 158 and
  // 170.
  for (int side : {-1, 1}) {
    for (int i = 0; i < 3; ++i) {
      whiskers.moveTo(128 + side * 34, 156 + i * 6);
      whiskers.lineTo(128 + side * 86, 146 + i * 12);
    }
  }
  stroke(p, whiskers, rgb(0xFFF5F5F5), 2);
}

void paintPanda(QPainter& p) {
  background(p, 0xFFC9EFB0, 0xFF4E8F3A);
  // Bamboo stalks behind.
  for (double x : {30.0, 222.0}) {
    QPainterPath stalk;
    // The stalks run from y -10 to 270, past both canvas edges, so their rounded ends are never
    // seen. Three node lines on each stalk mark the segments.
    stalk.addRoundedRect(QRectF(x - 7, -10, 14, 280), 7, 7);
    fill(p, stalk, rgb(0xFF7DBA4E));
    for (double y : {50.0, 120.0, 190.0}) {
      QPainterPath node;
      node.moveTo(x - 7, y);
      node.lineTo(x + 7, y);
      stroke(p, node, rgb(0xFF5A9436), 3);
    }
  }
  const QColor black = rgb(0xFF23232A);
  QPainterPath body;
  body.moveTo(44, 256);
  body.cubicTo(52, 210, 92, 194, 128, 194);
  body.cubicTo(164, 194, 204, 210, 212, 256);
  body.closeSubpath();
  fill(p, body, black);
  // The ears are drawn before the white face ellipse so it covers their lower halves.
  fill(p, circle(QPointF(70, 74), 24), black);
  fill(p, circle(QPointF(186, 74), 24), black);
  fill(p, ellipse(QPointF(128, 128), 72, 66), rgb(0xFFF8F8F6));
  for (int side : {-1, 1}) {
    // Each eye patch is an ellipse rotated about its own centre. side * -28 tilts the two patches
    // in mirror image, and save and restore keep the rotation from reaching the eyes.
    p.save();
    p.translate(128 + side * 30, 122);
    p.rotate(side * -28);
    fill(p, ellipse(QPointF(0, 0), 15, 21), black);
    p.restore();
    // The eyes are placed in plain canvas coordinates at y 118, a little above the patch centres
    // at y 122.
    fill(p, circle(QPointF(128 + side * 30, 118), 6), rgb(0xFFFFFFFF));
    fill(p, circle(QPointF(128 + side * 30, 118), 3.5), black);
  }
  fill(p, ellipse(QPointF(128, 150), 11, 7.5), black);
  QPainterPath mouth;
  mouth.moveTo(128, 156);
  mouth.quadTo(128, 166, 118, 166);
  mouth.moveTo(128, 156);
  mouth.quadTo(128, 166, 138, 166);
  stroke(p, mouth, black, 3);
  fill(p, ellipse(QPointF(88, 150), 10, 6), alpha(0xFFFF8FA3, 0.35));
  fill(p, ellipse(QPointF(168, 150), 10, 6), alpha(0xFFFF8FA3, 0.35));
}

void paintAstronaut(QPainter& p) {
  background(p, 0xFF2C2F6B, 0xFF07081C);
  // Eight fixed positions in the dark background, each a small five-pointed star.
  const QPointF starsAt[] = {{30, 40}, {60, 96}, {214, 30}, {232, 110}, {198, 76}, {40, 170}, {222, 180}, {96, 24}};
  for (const QPointF& s : starsAt) fill(p, star(s, 5, 2), rgb(0xFFFFF2B3));
  QPainterPath suit;
  suit.moveTo(34, 256);
  suit.cubicTo(40, 206, 80, 188, 128, 188);
  suit.cubicTo(176, 188, 216, 206, 222, 256);
  suit.closeSubpath();
  fill(p, suit, rgb(0xFFF1F2F5));
  QPainterPath patch;
  patch.addRoundedRect(QRectF(150, 214, 34, 22), 5, 5);
  fill(p, patch, rgb(0xFFFF3B7A));
  // The helmet disc covers y 40..196, overlapping the suit top at 188. It is filled and then
  // outlined.
  fill(p, circle(QPointF(128, 118), 78), rgb(0xFFF1F2F5));
  stroke(p, circle(QPointF(128, 118), 78), rgb(0xFFC6CAD3), 4);
  QPainterPath visor;
  visor.addRoundedRect(QRectF(72, 80, 112, 86), 40, 40);
  QLinearGradient glass(QPointF(72, 80), QPointF(184, 166));
  glass.setColorAt(0, rgb(0xFF3A4C8F));
  glass.setColorAt(1, rgb(0xFF0F1533));
  // The visor gradient runs diagonally from top left to bottom right, darkening toward the lower
  // right. A translucent arc and dot are added on top as reflections.
  p.fillPath(visor, glass);
  QPainterPath shine;
  shine.moveTo(88, 118);
  shine.quadTo(92, 94, 118, 90);
  stroke(p, shine, alpha(0xFFFFFFFF, 0.7), 6);
  fill(p, circle(QPointF(158, 140), 5), alpha(0xFFFFFFFF, 0.5));
  // Side fittings sit at x 52 and 204, on the helmet rim.
  fill(p, circle(QPointF(52, 118), 8), rgb(0xFFC6CAD3));
  fill(p, circle(QPointF(204, 118), 8), rgb(0xFFC6CAD3));
}

void paintWizard(QPainter& p) {
  // Builds the wizard directly from headPath and skin::s2 rather than through paintPerson: robe,
  // face, long beard, moustache, closed eyes, brows, nose, then the hat on top.
  background(p, 0xFF4A3AA8, 0xFF150F3A);
  const QColor robe = rgb(0xFF5B3FC4);
  QPainterPath body;
  body.moveTo(30, 256);
  body.cubicTo(36, 208, 80, 190, 128, 190);
  body.cubicTo(176, 190, 220, 208, 226, 256);
  body.closeSubpath();
  fill(p, body, robe);
  fill(p, headPath(), rgb(skin::s2));
  QPainterPath beard;
  beard.moveTo(80, 126);
  // The beard runs down to y 244, almost to the bottom edge, over the robe.
  beard.cubicTo(82, 176, 100, 228, 128, 244);
  beard.cubicTo(156, 228, 174, 176, 176, 126);
  beard.cubicTo(168, 146, 150, 146, 128, 146);
  beard.cubicTo(106, 146, 88, 146, 80, 126);
  beard.closeSubpath();
  fill(p, beard, rgb(0xFFF3F1EC));
  QPainterPath moustache;
  moustache.moveTo(128, 142);
  moustache.cubicTo(116, 134, 98, 140, 96, 154);
  moustache.cubicTo(108, 148, 118, 152, 128, 149);
  moustache.cubicTo(138, 152, 148, 148, 160, 154);
  moustache.cubicTo(158, 140, 140, 134, 128, 142);
  moustache.closeSubpath();
  fill(p, moustache, rgb(0xFFDCD8D0));
  for (double x : {108.0, 148.0}) {
    QPainterPath eye;
    // The eyes are arcs rather than filled ovals, so they read as closed. The brows are wide white
    // strokes.
    eye.moveTo(x - 8, 120);
    eye.quadTo(x, 112, x + 8, 120);
    stroke(p, eye, rgb(0xFF2A2220), 4);
    QPainterPath brow;
    brow.moveTo(x - 12, 104);
    brow.quadTo(x, 96, x + 12, 104);
    stroke(p, brow, rgb(0xFFF3F1EC), 6);
  }
  QPainterPath nose;
  nose.moveTo(129, 122);
  nose.quadTo(120, 138, 132, 140);
  stroke(p, nose, shade(skin::s2, 78), 3);
  QPainterPath hat;
  // The hat is drawn after the face so its lower edge and brim cover the top of the head. The
  // pointed tip reaches y 6.
  hat.moveTo(62, 88);
  hat.cubicTo(96, 70, 114, 40, 150, 6);
  hat.cubicTo(150, 30, 168, 60, 194, 88);
  hat.closeSubpath();
  fill(p, hat, robe);
  QPainterPath brim = ellipse(QPointF(128, 88), 76, 14);
  fill(p, brim, rgb(0xFF4A32A6));
  fill(p, star(QPointF(132, 54), 11, 4.5), rgb(0xFFFFD45C));
  fill(p, star(QPointF(110, 74), 6, 2.5), rgb(0xFFFFD45C));
  fill(p, star(QPointF(156, 70), 5, 2), rgb(0xFFFFD45C));
}

void paintKnight(QPainter& p) {
  background(p, 0xFFE8837B, 0xFF7A1E2A);
  QPainterPath plume;
  // The plume is drawn first so the helm, which starts at y 44, hides its base at (128,50).
  plume.moveTo(128, 50);
  plume.cubicTo(140, 10, 190, 6, 212, 30);
  plume.cubicTo(190, 26, 170, 36, 150, 60);
  plume.closeSubpath();
  fill(p, plume, rgb(0xFFFF3B7A));
  QPainterPath shoulders;
  shoulders.moveTo(30, 256);
  shoulders.cubicTo(34, 206, 76, 188, 128, 188);
  shoulders.cubicTo(180, 188, 222, 206, 226, 256);
  shoulders.closeSubpath();
  // One vertical gradient from y 40 to 256 is shared by the shoulders and the helm, so points at
  // the same height get the same steel shade in both.
  QLinearGradient steel(QPointF(0, 40), QPointF(0, 256));
  steel.setColorAt(0, rgb(0xFFE6EAF0));
  steel.setColorAt(1, rgb(0xFF8D96A3));
  p.fillPath(shoulders, steel);
  stroke(p, [] {
    QPainterPath line;
    line.moveTo(60, 226);
    line.quadTo(128, 206, 196, 226);
    return line;
  }(), rgb(0xFF7A8390), 3);
  QPainterPath helm;
  // The helm covers the whole face area from y 44 to about 197, with straight sides at x 74 and
  // 182, and is filled and then outlined.
  helm.moveTo(74, 190);
  helm.lineTo(74, 110);
  helm.cubicTo(74, 66, 100, 44, 128, 44);
  helm.cubicTo(156, 44, 182, 66, 182, 110);
  helm.lineTo(182, 190);
  helm.quadTo(128, 204, 74, 190);
  helm.closeSubpath();
  p.fillPath(helm, steel);
  stroke(p, helm, rgb(0xFF6A7380), 3);
  QPainterPath ridge;
  ridge.moveTo(128, 46);
  ridge.lineTo(128, 100);
  stroke(p, ridge, rgb(0xFF9AA3AF), 5);
  for (double y : {112.0, 126.0}) {
    QPainterPath slit;
    slit.addRoundedRect(QRectF(86, y, 84, 6), 3, 3);
    fill(p, slit, rgb(0xFF1C2028));
  }
  // Breathing holes in three rows of four, 14 apart horizontally from x 107 and 12 apart
  // vertically from y 150.
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 4; ++i) {
      fill(p, circle(QPointF(107 + i * 14, 150 + row * 12), 2.6), rgb(0xFF2E343E));
    }
  }
}

void paintGhost(QPainter& p) {
  background(p, 0xFF2E8C8A, 0xFF0E2A33);
  // A faint white glow larger than the ghost, so the body seems to shine.
  fill(p, ellipse(QPointF(128, 132), 96, 100), alpha(0xFFFFFFFF, 0.08));
  QPainterPath ghost;
  ghost.moveTo(60, 228);
  ghost.lineTo(60, 120);
  ghost.cubicTo(60, 70, 92, 40, 128, 40);
  ghost.cubicTo(164, 40, 196, 70, 196, 120);
  ghost.lineTo(196, 228);
  // The hem alternates quad control points at y 208 and 248, giving five scallops of about 27
  // units each from x 196 back to 60.
  ghost.quadTo(182, 208, 168, 228);
  ghost.quadTo(155, 248, 142, 228);
  ghost.quadTo(128, 208, 114, 228);
  ghost.quadTo(101, 248, 88, 228);
  ghost.quadTo(74, 208, 60, 228);
  ghost.closeSubpath();
  fill(p, ghost, rgb(0xFFF6F8FA));
  fill(p, ellipse(QPointF(106, 112), 11, 16), rgb(0xFF1E2530));
  fill(p, ellipse(QPointF(150, 112), 11, 16), rgb(0xFF1E2530));
  fill(p, circle(QPointF(109, 106), 3.5), rgb(0xFFFFFFFF));
  fill(p, circle(QPointF(153, 106), 3.5), rgb(0xFFFFFFFF));
  fill(p, ellipse(QPointF(128, 150), 10, 13), rgb(0xFF1E2530));
  fill(p, ellipse(QPointF(90, 136), 10, 6), alpha(0xFFFF8FB3, 0.45));
  fill(p, ellipse(QPointF(166, 136), 10, 6), alpha(0xFFFF8FB3, 0.45));
}

// --- the table of portraits ------------------------------------------------------

struct PortraitEntry {
  // Each id is a view of a string literal written in the table. Literals have static storage, so
  // the view stays valid for the whole program.
  std::string_view id;
  std::function<void(QPainter&)> paint;
};

std::function<void(QPainter&)> person(Face face) {
  // The Face is captured by value, so each table entry keeps its own copy.
  return [face](QPainter& p) { paintPerson(p, face); };
}

const std::vector<PortraitEntry>& portraits() {
  using H = Hair;
  using M = Mouth;
  // The table is built once, on the first call, and reused afterwards. Lookup walks it in order
  // and stops at the first matching id, so a repeated id would never be reached. Face initialisers
  // follow field order: bgInner, bgOuter, skin, hair, hairColor, shirt, mouth, extras, accent. For
  // example, "male_3" draws its kGlasses frame in its last value. The nine standalone painters are
  // stored as plain functions.
  static const std::vector<PortraitEntry> table = {
      // Generic faces.
      {"male_1", person({0xFF9FD3FF, 0xFF3A6FB0, skin::s2, H::short_, hair::darkBrown, 0xFF2FB3A5, M::smile, kBlush, 0})},
      {"male_2", person({0xFFFFE08A, 0xFFC98A1E, skin::s5, H::buzz, hair::black, 0xFFEF7F3A, M::grin, kBeard, 0})},
      {"male_3", person({0xFFB8F0C0, 0xFF3E9A5A, skin::s1, H::sidePart, hair::blonde, 0xFF3B5BA8, M::smile, kGlasses, 0xFF2B2B33})},
      {"male_4", person({0xFFD6C2FF, 0xFF6A4BB5, skin::s6, H::afro, hair::black, 0xFFF2C94C, M::grin, kMoustache, 0})},
      {"male_5", person({0xFFFFB3A8, 0xFFC0443A, skin::s3, H::spiky, hair::brown, 0xFF2A3550, M::smile, kStubble, 0})},
      {"female_1", person({0xFFFFC8DD, 0xFFD0507E, skin::s2, H::long_, hair::brown, 0xFF6B5BD6, M::smile, kEarrings | kLashes | kBlush, 0})},
      {"female_2", person({0xFFFFD0A0, 0xFFD2691E, skin::s5, H::afro, hair::darkBrown, 0xFF1FA37A, M::grin, kEarrings | kLashes, 0})},
      {"female_3", person({0xFFA8EDE6, 0xFF2A8F88, skin::s1, H::bob, hair::ginger, 0xFFE8B23A, M::smile, kFreckles | kLashes, 0})},
      {"female_4", person({0xFFE2D6FF, 0xFF7B68C8, skin::s3, H::bun, hair::black, 0xFFE05A7A, M::soft, kRoundGlasses | kLashes, 0xFFB0364E})},
      {"female_5", person({0xFFC6F5DA, 0xFF3C9A6E, skin::s4, H::hijab, hair::black, 0, M::smile, kLashes | kBlush, 0xFF3E4EB8})},
      {"neutral_1", person({0xFFBEE6FF, 0xFF3E86C0, skin::s3, H::beanie, hair::darkBrown, 0xFF3A3F4A, M::smile, 0, 0xFFD9434F})},
      {"neutral_2", person({0xFFE6FFB0, 0xFF8DB33A, skin::s2, H::curlyShort, hair::pink, 0xFF2D3142, M::grin, kBlush, 0})},
      {"neutral_3", person({0xFFFFE3A8, 0xFFD08A1E, skin::s6, H::buzz, hair::black, 0xFF5BC0EB, M::smile, kRoundGlasses, 0xFFEDEDED})},
      {"neutral_4", person({0xFFC9CCFF, 0xFF3C3F9A, skin::s1, H::undercut, hair::silver, 0xFF1F1F28, M::soft, 0, 0})},
      // Named bots.
      {"amara", person({0xFFFFE7A3, 0xFFC7931F, skin::s6, H::braids, hair::black, 0xFFE0475B, M::grin, kEarrings | kLashes, 0})},
      {"sakura", person({0xFFFFDDE8, 0xFFE37DA4, skin::s1, H::bob, hair::black, 0xFF5B7FD6, M::smile, kLashes | kBlush | kFlower, 0xFFFF9EC4})},
      {"yuki", person({0xFFE4F4FF, 0xFF6FA8D8, skin::s1, H::long_, hair::blueBlack, 0xFF8FB8E8, M::soft, kLashes | kBlush, 0})},
      {"priya", person({0xFFFFC2E6, 0xFFB0307A, skin::s4, H::ponytail, hair::black, 0xFFF2A93B, M::smile, kBindi | kEarrings | kLashes, 0})},
      {"freya", person({0xFF9FE0D8, 0xFF1F6F6A, skin::s1, H::braids, hair::blonde, 0xFF8E3A5B, M::smile, kLashes | kBlush, 0})},
      {"saoirse", person({0xFFC4EFB8, 0xFF2E8A3E, skin::s1, H::wavyLong, hair::ginger, 0xFF2A6F7F, M::grin, kFreckles | kLashes, 0})},
      {"kenji", person({0xFFCFD8E6, 0xFF55647E, skin::s2, H::spiky, hair::black, 0xFFD64545, M::grin, kGlasses, 0xFF3A3A44})},
      {"omar", person({0xFFF3E2C0, 0xFFB08A4E, skin::s4, H::short_, hair::black, 0xFF2E6FB8, M::smile, kBeard, 0})},
      {"mateo", person({0xFFFFC4B0, 0xFFE0664A, skin::s3, H::curlyShort, hair::darkBrown, 0xFF264653, M::grin, kStubble, 0})},
      {"kwame", person({0xFFAEEBC8, 0xFF1E8A5A, skin::s6, H::buzz, hair::black, 0xFFF4A261, M::grin, kBeard, 0})},
      {"ashkii", person({0xFFA8F0EC, 0xFF1F9E9A, skin::s4, H::long_, hair::black, 0xFFB5483A, M::smile, kHeadband, 0xFFE94F37})},
      {"nalani", person({0xFFA8DCFF, 0xFF1C6FB0, skin::s4, H::wavyLong, hair::darkBrown, 0xFFFFD166, M::grin, kLashes | kFlower, 0xFFF25C54})},
      {"kamalei", person({0xFFFFD2A8, 0xFFE0703A, skin::s4, H::bun, hair::black, 0xFF1B998B, M::smile, kBeard, 0})},
      {"mary-jane", person({0xFFE9D8FF, 0xFF9A6BD8, skin::s1, H::ponytail, hair::auburn, 0xFF2EC4B6, M::smile, kEarrings | kLashes | kFreckles, 0})},
      {"jean-luc", person({0xFFE8B8C8, 0xFF7A2E4A, skin::s1, H::bald, hair::silver, 0xFF2F3E6E, M::soft, kMoustache | kRoundGlasses, 0xFF2B2B33})},
      {"ana-sofia", person({0xFFFFCCD5, 0xFFC2456A, skin::s3, H::wavyLong, hair::darkBrown, 0xFFFFE066, M::smile, kEarrings | kLashes | kBlush, 0})},
      {"jose-luis", person({0xFFFFE9A8, 0xFFC9A227, skin::s3, H::sidePart, hair::black, 0xFF9B2335, M::smile, kMoustache, 0})},
      {"mei-lin", person({0xFFC0F0D8, 0xFF2F9E74, skin::s2, H::doubleBun, hair::black, 0xFFE63946, M::smile, kLashes | kBlush, 0})},
      {"anne-marie", person({0xFFFFE0CC, 0xFFE08A5E, skin::s1, H::bob, hair::blonde, 0xFF457B9D, M::grin, kGlasses | kLashes, 0xFFC0392B})},
      {"jin-ho", person({0xFFB8C8F0, 0xFF283C86, skin::s2, H::sidePart, hair::black, 0xFFF1FAEE, M::smile, 0, 0})},
      {"kealii", person({0xFFA8F0F0, 0xFF1F8FA0, skin::s5, H::curlyShort, hair::black, 0xFFF4A261, M::grin, kBeard, 0})},
      {"leinaala", person({0xFFE0C8FF, 0xFF6A3FB0, skin::s5, H::long_, hair::black, 0xFF06D6A0, M::smile, kLashes | kFlower, 0xFFFFB703})},
      // Special portraits.
      {"robot", paintRobot},
      {"fox", paintFox},
      {"owl", paintOwl},
      {"cat", paintCat},
      {"panda", paintPanda},
      {"astronaut", paintAstronaut},
      {"wizard", paintWizard},
      {"knight", paintKnight},
      {"ghost", paintGhost},
  };
  return table;
}

}  // namespace

// Returns a null QImage when pixels is outside 1..2048 or when no table entry has the given id.
// Otherwise it returns a pixels-by-pixels ARGB32 image holding the portrait.
QImage paintAvatarPortrait(std::string_view id, int pixels) {
  // The upper bound limits one image to 2048 × 2048 × 4 bytes, which is 16 MiB.
  if (pixels < 1 || pixels > 2048) return {};
  for (const PortraitEntry& entry : portraits()) {
    if (entry.id != id) continue;
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    // The buffer starts opaque black, and each painter's background then covers the full square.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // This maps the 256-unit canvas onto the image. For pixels = 64 the scale is 0.25, so the
    // point (256,256) lands on the image's far corner.
    painter.scale(pixels / 256.0, pixels / 256.0);
    entry.paint(painter);
    // The painter is ended before the image is returned, so all drawing is finished by the time
    // the caller gets the image.
    painter.end();
    return image;
  }
  return {};
}

}  // namespace zolv
