#pragma once

namespace kwr {

// How deep the data a remote service sends may nest: XML elements (the
// document element is level 1) and JSON values (the outermost is level 1).
// Readers count while they stream, so a hostile reply can neither exhaust
// the stack of a recursive walk nor keep a DOM builder busy for minutes.
inline constexpr int kRemoteNestingLimit = 200;

}  // namespace kwr
