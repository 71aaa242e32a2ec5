/*
 * Wraps blocking system calls for IPv4 only: name lookup through getaddrinfo, and an ICMP echo
 * that reports nothing whether or not a reply comes.
 */
#include "platform/network.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace qova {

// Takes only the full four-part decimal form: "10.1" is refused, as is a host name.
bool isDottedIPv4(const std::string& text) {
    in_addr addr{};
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

std::optional<std::string> SystemNetwork::resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    const bool ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
    // The address is already copied into `text`, so the list is freed on both outcomes.
    freeaddrinfo(result);
    if (!ok) return std::nullopt;
    return std::string(text);
}

void SystemNetwork::ping(const std::string& address) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return;

    // The unprivileged echo socket; many systems refuse it, and then there is no echo.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return;

    // Twelve bytes: the 8-byte header, then "test". The checksum stays zero because the kernel
    // fills it in for this kind of socket.
    unsigned char packet[sizeof(icmphdr) + 4] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    std::memcpy(packet, &header, sizeof header);
    std::memcpy(packet + sizeof header, "test", 4);
    if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            unsigned char reply[278];
            (void)recv(fd, reply, sizeof reply, 0);
        }
    }
    close(fd);
}

}  // namespace qova
