#include "home/window_frame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace zolv {

#if QT_CONFIG(xcb)

namespace {

// A window manager that offers the request answers within milliseconds; one
// that has not answered by then leaves the frame to be learnt after showing.
constexpr qint64 kFrameAnswerMs = 200;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of a property of `type`, at most `most` of them; none
// when it is not set or has another type or format.
std::vector<std::uint32_t> values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type, std::uint32_t most) {
  if (property == XCB_ATOM_NONE) return {};
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, most), nullptr));
  if (!reply || reply->type != type || reply->format != 32) return {};
  const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<std::uint32_t>(data, data + std::min<std::uint32_t>(reply->value_len, most));
}

// Whether a window manager runs on `root` (its check window names itself, as
// a stale property left by one that has ended does not) and offers the
// request.
bool offersFrameRequests(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
  const xcb_atom_t check = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
  const std::vector<std::uint32_t> manager = values(connection, root, check, XCB_ATOM_WINDOW, 1);
  if (manager.empty() || values(connection, manager.front(), check, XCB_ATOM_WINDOW, 1) != manager) return false;
  const std::vector<std::uint32_t> supported =
      values(connection, root, atomNamed(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
  return request != XCB_ATOM_NONE && std::find(supported.begin(), supported.end(), request) != supported.end();
}

}  // namespace

QMargins askedFrameMargins(QWidget& window) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return {};
  const auto id = static_cast<xcb_window_t>(window.winId());
  const ReplyPtr<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
  if (!tree) return {};
  const xcb_atom_t request = atomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
  if (!offersFrameRequests(connection, tree->root, request)) return {};

  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, 0, tree->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  // The answer is a property on the window; the toolkit reads the
  // connection's events, so it is looked for rather than waited on.
  const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
  QElapsedTimer waited;
  waited.start();
  while (true) {
    const std::vector<std::uint32_t> frame = values(connection, id, extents, XCB_ATOM_CARDINAL, 4);
    if (frame.size() == 4) {
      // Left, right, top, bottom.
      return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]), static_cast<int>(frame[1]),
                      static_cast<int>(frame[3]));
    }
    if (waited.elapsed() >= kFrameAnswerMs) return {};
    QThread::usleep(500);
  }
}

#else

QMargins askedFrameMargins(QWidget&) { return {}; }

#endif

}  // namespace zolv
