#pragma once
#include <string>
#include <string_view>

namespace ado {

// The text with the value of every password pair replaced by "***", for error texts, log lines
// and traces that quote a connection string or a connection descriptor. A password pair is any
// "=" whose word before it (blanks between allowed, any case) is "pwd", "passwd" or ends in
// "password", wherever it stands: a connection string nested in a descriptor is covered too. The
// value runs past braces or quotes that open it (to their close, or to the end when they stay
// open) and on to the next ";", so that a malformed value is hidden whole rather than in part.
// Masking a masked text changes nothing. Any thread.
std::string MaskPasswords(std::string_view text);

}  // namespace ado
