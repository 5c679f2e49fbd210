#pragma once

#include <QtGlobal>

namespace kwr {

// The most bytes one remote reply (an HTTP body, a downloaded file) may
// hold: `network/reply_limit_mib`, 64 MiB unless set.
qint64 remoteReplyLimit();

// How deep the data a remote service sends may nest: XML elements (the
// document element is level 1) and JSON values (the outermost is level 1).
// Readers count while they stream, so a hostile reply can neither exhaust
// the stack of a recursive walk nor keep a DOM builder busy for minutes.
inline constexpr int kRemoteNestingLimit = 200;

}  // namespace kwr
