#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace carditem {

// `carditem call --server URL --user NAME CLASS METHOD ARGS…`: the same call made through a
// server. Logs in (password from $CARDITEM_PASSWORD, else one line of `in`; `language` empty for
// the server's default), calls, logs out, and prints what the local form prints: the answer to
// `out` (exit 0) or the error object to `err` (exit 1). An https URL checks the server's
// certificate against the system's authorities (SSL_CERT_FILE names another bundle).
int RunRemoteCall(const std::string& url, const std::string& user, const std::string& language,
                  const std::string& className, const std::string& method,
                  const std::vector<std::string>& jsonArgs, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace carditem
