#pragma once
#include <string>

namespace server {

// Where the server listens: "HOST:PORT", an IPv6 host in brackets ("[::1]:8443").
struct ListenAddress {
    std::string host;
    int port = 0;

    // Raises ComError E_INVALIDARG naming the text when it is not HOST:PORT with a port 0..65535.
    static ListenAddress Parse(const std::string& text);
    // Whether only this machine can reach the address: localhost, 127.0.0.0/8 or ::1.
    bool IsLoopback() const;
};

}  // namespace server
