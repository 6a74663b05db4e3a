#include "types.h"

namespace zolv {

void json_read(const json::Value& value, SuitSet& out) {
  std::vector<Suit> suits;
  json::read(value, suits);
  out = SuitSet{};
  for (Suit suit : suits) out.insert(suit);  // a repeated letter counts once
}

void json_write(std::string& out, const SuitSet& set) {
  out += '[';
  bool first = true;
  for (Suit suit : kAllSuits) {
    if (!set.contains(suit)) continue;
    if (!first) out += ',';
    first = false;
    json::write_string(out, suit_letter(suit));
  }
  out += ']';
}

json::Generic json_generic(const SuitSet& set) {
  json::Generic array = json::Generic::array();
  for (Suit suit : kAllSuits) {
    if (set.contains(suit)) array.push_back(std::string(suit_letter(suit)));
  }
  return array;
}

void json_write(std::string& out, const ActionResult& result) {
  if (result.ok) {
    out += "{\"ok\":true,\"round\":";
    json::write_direct(out, result.round);
    out += ",\"events\":";
    json::write_direct(out, result.events);
    out += '}';
  } else {
    out += "{\"ok\":false,\"error\":";
    json::write_string(out, result.error);
    out += '}';
  }
}

}  // namespace zolv
