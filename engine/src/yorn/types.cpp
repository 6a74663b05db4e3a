/*
 * Writes an ActionResult as JSON: ok with the round and its events, or not ok with only the error
 * message.
 */
#include "yorn/types.h"

namespace zolv::yorn {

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

}  // namespace zolv::yorn
