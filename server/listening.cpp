/*
 * Turns a host name into listening sockets and a peer's socket address into text and a comparable
 * form. listen_on tries each address found, passes over those this system lacks, and gives up all
 * of them at the first other error. describe_peer brings IPv4 peers to one form whichever kind of
 * socket they reached, so that address ranges and host names match them alike.
 */
#include "server/listening.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace vantord {
namespace {

std::string numeric(const sockaddr* a, socklen_t size)
{
    // The "?" stays if the conversion fails. NI_NUMERICHOST keeps this from asking a name server.
    char host[NI_MAXHOST] = "?";
    ::getnameinfo(a, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    return host;
}

std::string with_port(const std::string& host, int family, int port)
{
    return (family == AF_INET6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool is_loopback(const sockaddr* a)
{
    if (a->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr) >> 24) == 127;
    const in6_addr& six = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&six) || (IN6_IS_ADDR_V4MAPPED(&six) && six.s6_addr[12] == 127);
}

// Not on this system: another address of the name may still serve.
bool absent_here(int error)
{
    return error == EAFNOSUPPORT || error == EADDRNOTAVAIL;
}

}  // namespace

std::vector<listening_socket> listen_on(const std::string& host, int port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, each address could be listed several times, once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int failed = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); failed != 0) {
        error = ::gai_strerror(failed);
        return {};
    }
    // "::" alone serves IPv4 peers too (as ::ffff:a.b.c.d), so that it means every interface as
    // 0.0.0.0 does; beside an IPv4 wildcard of the same name, each socket keeps to its family.
    bool ipv4_wildcard = false;
    // Looked for ahead of the main loop, as the IPv6 wildcard may come before the IPv4 one in the
    // list.
    for (addrinfo* a = found; a != nullptr; a = a->ai_next)
        ipv4_wildcard = ipv4_wildcard || (a->ai_family == AF_INET &&
                                          reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr == INADDR_ANY);
    std::vector<listening_socket> out;
    int passed_over = 0;
    for (addrinfo* a = found; a != nullptr && error.empty(); a = a->ai_next) {
        listening_socket s;
        s.where = with_port(numeric(a->ai_addr, a->ai_addrlen), a->ai_family, port);
        s.loopback = is_loopback(a->ai_addr);
        s.fd.reset(::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
        int on = 1;
        bool ok = bool(s.fd);
        if (ok && a->ai_family == AF_INET6) {
            const bool wildcard = IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
            int only = wildcard && !ipv4_wildcard ? 0 : 1;
            ok = ::setsockopt(s.fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) == 0;
        }
        // Must come before bind: it lets a restarted server take the port while old connections
        // still linger in TIME_WAIT.
        if (ok)
            ::setsockopt(s.fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ok = ok && ::bind(s.fd.get(), a->ai_addr, a->ai_addrlen) == 0 && ::listen(s.fd.get(), 128) == 0;
        if (ok) {
            out.push_back(std::move(s));
        } else if (absent_here(errno)) {
            error.clear();
            ++passed_over;
        } else {
            error = s.where + ": " + std::strerror(errno);
        }
    }
    ::freeaddrinfo(found);
    // The sockets opened so far close with out, so a caller never gets part of the list together
    // with an error.
    if (!error.empty())
        return {};
    if (out.empty())
        error = passed_over > 0 ? std::strerror(EADDRNOTAVAIL) : "no address";
    return out;
}

peer_address describe_peer(const sockaddr_storage& from)
{
    peer_address p;
    int port = 0;
    if (from.ss_family == AF_INET) {
        const auto& four = reinterpret_cast<const sockaddr_in&>(from);
        // IPv4 is kept as a mapped IPv6 address, so ranges are compared in a single 16-byte form.
        p.address = mapped_ipv4(ntohl(four.sin_addr.s_addr));
        port = ntohs(four.sin_port);
        p.host = numeric(reinterpret_cast<const sockaddr*>(&from), sizeof four);
    } else {
        const auto& six = reinterpret_cast<const sockaddr_in6&>(from);
        port = ntohs(six.sin6_port);
        std::memcpy(p.address.data(), six.sin6_addr.s6_addr, 16);
        if (IN6_IS_ADDR_V4MAPPED(&six.sin6_addr)) {
            const unsigned char* b = six.sin6_addr.s6_addr + 12;
            char text[INET_ADDRSTRLEN] = "?";
            ::inet_ntop(AF_INET, b, text, sizeof text);
            p.host = text;
        } else {
            p.host = numeric(reinterpret_cast<const sockaddr*>(&from), sizeof six);
        }
    }
    // Judged by the address and not by the socket's family, so a mapped peer is written without
    // brackets.
    const bool four = IN6_IS_ADDR_V4MAPPED(reinterpret_cast<const in6_addr*>(p.address.data()));
    p.with_port = with_port(p.host, four ? AF_INET : AF_INET6, port);
    return p;
}

}  // namespace vantord
