#pragma once

// Link rules shared by the socket, the voice-token call and the connection
// banner: the link state the socket reports, and where the access token may go.

#include <QString>

namespace zolv {

// The game socket's link state as last reported.
enum class SocketConnectionStatus { disconnected, connecting, connected, reconnecting, failed };

// Diagnostics only: "SocketConnectionStatus.connected".
QString toString(SocketConnectionStatus status);

// True when the backend access token may travel to `url`: any "wss://" or
// "https://" address, and a plain "ws://" or "http://" one only to a loopback
// host (127.0.0.0/8 written as four decimal parts, "::1", "localhost").
// Every socket open is followed by "auth", so an address that fails this is
// never opened.
bool mayCarryToken(const QString& url);

}  // namespace zolv
