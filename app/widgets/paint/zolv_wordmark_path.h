#pragma once

// The outline of the product's wordmark, "ZOLV" in capitals: five closed
// contours (Z, the O's outside and its counter, L, V) in one path of 69
// commands (5 M, 31 L, 28 C, 5 Z), in a box 348.07 wide and 100 high that its
// coordinates, control points included, span exactly. It is filled with the
// even-odd rule so that the O's counter stays open.

#include <QPainterPath>
#include <QString>

namespace zolv {

inline constexpr double kWordmarkWidth = 348.07;
inline constexpr double kWordmarkHeight = 100.0;

extern const char* const zolvWordmarkPathData;

// The wordmark's parser: errors end in "in ZOLV wordmark".
QPainterPath parseWordmarkData(const QString& data);

// Parsed on first use, even-odd, the same object for the whole run.
const QPainterPath& brandZolvPath();

}  // namespace zolv
