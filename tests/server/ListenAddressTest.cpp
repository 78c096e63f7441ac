// Where the server may listen: the HOST:PORT forms it reads and which hosts count as loopback,
// which decides whether plain HTTP is allowed.
#include <gtest/gtest.h>

#include "RaisedBy.h"
#include "server/ListenAddress.h"

namespace {

using server::ListenAddress;

TEST(ListenAddressTest, ReadsHostAndPortAndKnowsLoopback) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        bool loopback;
    } cases[] = {
        {"127.0.0.1:8080", "127.0.0.1", 8080, true},
        {"127.1.2.3:0", "127.1.2.3", 0, true},
        {"localhost:443", "localhost", 443, true},
        {"[::1]:8443", "::1", 8443, true},
        {"0.0.0.0:80", "0.0.0.0", 80, false},
        {"10.0.0.7:65535", "10.0.0.7", 65535, false},
        {"[::]:80", "::", 80, false},
        {"128.0.0.1:80", "128.0.0.1", 80, false},
        {"example.org:80", "example.org", 80, false},
        {"localhost.example.org:80", "localhost.example.org", 80, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ListenAddress address = ListenAddress::Parse(c.text);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.IsLoopback(), c.loopback);
    }
}

// Covers an empty text, a missing host, port or colon, ports out of 0..65535, trailing characters
// after the port, an unclosed bracket and empty brackets. Each must raise E_INVALIDARG with the
// "is not HOST:PORT" message.
TEST(ListenAddressTest, RefusesWhatIsNotHostColonPort) {
    for (const char* text : {"", "8080", ":8080", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:-1",
                             "127.0.0.1:80x", "[::1:80", "[]:80"}) {
        SCOPED_TRACE(text);
        const auto error = testsupport::RaisedBy([&] { ListenAddress::Parse(text); });
        EXPECT_EQ(error.Number(), automation::E_INVALIDARG);
        EXPECT_NE(error.Description().find("is not HOST:PORT"), std::string::npos) << error.Description();
    }
}

}  // namespace
