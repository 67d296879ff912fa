/*
 * Opens web addresses after checking their form. Links::open passes the text through refusedUrl,
 * records it in opened_ and hands it to the installed LinkOpener, or to NoLinkOpener when there is
 * none. A refusal or a failed opening is logged and answered with false.
 */
#include "services/links.hpp"

#include <cctype>
#include <memory>
#include <optional>

#include "engine/log.hpp"
#include "services/back_end.hpp"

namespace engine {

namespace {

// Why `url` is not an absolute http(s) address with a host, or nothing when it is one. The text goes to the
// system's handler as it is, so anything a handler could read as a second argument, a second line or another
// kind of address is refused.
std::optional<std::string> refusedUrl(std::string_view url) {
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return "it holds a space or a control character";
        if (byte >= 0x80) return "it holds a character outside ASCII";
    }
    const auto colon = url.find("://");
    // Without "://" the scheme is left empty and refused below, so colon + 3 is computed only when
    // the separator was found.
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return "only http and https addresses are opened";
    const std::string_view rest = url.substr(colon + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The host starts after the last '@', so "user@host:80" leaves "host:80".
    const auto at = authority.rfind('@');
    std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view host = hostPort;
    if (hostPort.starts_with('[')) {
        const auto close = hostPort.find(']');
        if (close == std::string_view::npos) return "its host is not closed by ']'";
        // Brackets stay part of the host, since colons inside them are not port separators:
        // "[a:b]:80" gives host "[a:b]" and leaves ":80".
        host = hostPort.substr(0, close + 1);
        hostPort.remove_prefix(close + 1);
    } else {
        host = hostPort.substr(0, hostPort.find(':'));
        hostPort.remove_prefix(host.size());
    }
    if (host.empty() || host == "[]") return "it names no host";
    if (!hostPort.empty()) {
        // Six characters are the colon and up to five digits: ":8080" passes, ":123456" does not.
        // A colon alone passes too.
        if (hostPort.front() != ':' || hostPort.size() > 6 ||
            hostPort.find_first_not_of("0123456789", 1) != std::string_view::npos)
            return "its port is not a number";
    }
    for (const char c : host) {
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ||
                             c == '_' || c == '~' || c == '%' || c == '[' || c == ']' || c == ':';
        if (!allowed) return "its host holds '" + std::string(1, c) + "'";
    }
    return std::nullopt;
}

}  // namespace

bool NoLinkOpener::openUrl(const std::string& url) {
    log().info("no system handler for web addresses here; not opened: " + url);
    // Answers true, so Links::open reports success although nothing was opened.
    return true;
}

bool Links::open(std::string_view url) {
    if (const auto why = refusedUrl(url)) {
        log().error("refused to open '" + printable(url) + "': " + *why);
        return false;
    }
    // Recorded before the handler runs, so opened_ also holds addresses the system failed to open,
    // but not refused ones.
    opened_.emplace_back(url);
    if (!backEnd<LinkOpener, NoLinkOpener>(engine_).openUrl(opened_.back())) {
        log().error("the system could not open " + std::string(url));
        return false;
    }
    return true;
}

Links& links(Engine& engine) {
    if (auto* existing = engine.system<Links>()) return *existing;
    return engine.addSystem(std::make_unique<Links>(engine));
}

}  // namespace engine
