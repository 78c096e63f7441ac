/*
 * Splits a HOST:PORT text at its last colon and checks that the port is a whole decimal number
 * from 0 to 65535. An IPv6 host therefore needs brackets, which are stripped from the stored host.
 * IsLoopback tests the host text in three ways: the name localhost, an IPv4 address whose first
 * octet is 127, or the IPv6 address ::1.
 */
#include "server/ListenAddress.h"

#include <arpa/inet.h>

#include <charconv>

#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace server {

ListenAddress ListenAddress::Parse(const std::string& text) {
    const auto bad = [&] {
        return automation::ComError(automation::E_INVALIDARG, "carditem.serve",
                                    "The listen address " + text + " is not HOST:PORT");
    };
    // The last colon separates host from port: "[::1]:8443" gives "[::1]" and "8443"; a colon at
    // position 0 would leave an empty host.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) throw bad();
    ListenAddress address;
    address.host = text.substr(0, colon);
    if (address.host.front() == '[') {
        // "[]" has size 2 and is refused; "[::1]" becomes "::1".
        if (address.host.size() < 3 || address.host.back() != ']') throw bad();
        address.host = address.host.substr(1, address.host.size() - 2);
    }
    const std::string port = text.substr(colon + 1);
    // from_chars accepts a leading '-' but not '+', so "-1" parses and the range check then
    // refuses it, while "+80" fails here.
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    // end must reach the text's end, so trailing characters such as "80x" are refused; an empty
    // port is refused too.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || address.port < 0 ||
        address.port > 65535)
        throw bad();
    return address;
}

bool ListenAddress::IsLoopback() const {
    if (automation::EqualsNoCase(host, "localhost")) return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace server
