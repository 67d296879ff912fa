#include "board/checked_tokens.hpp"

#include <algorithm>

#include "board/secrets.hpp"

namespace engine::board {

namespace {

// An account signed in on more devices than this keeps the latest few here; the others go to the database.
constexpr size_t kTokensPerAccount = 4;

}  // namespace

CheckedTokens::CheckedTokens(std::chrono::seconds lifetime, size_t maxAccounts)
    : lifetime_(lifetime), maxAccounts_(std::max<size_t>(maxAccounts, 1)) {}

bool CheckedTokens::knows(std::string_view account, std::string_view tokenHash, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(std::string(account));
    if (found == accounts_.end()) return false;
    bool match = false;
    // Every hash of the account is compared, each in constant time, like the database's.
    for (const Checked& c : found->second)
        match |= constantTimeEqual(c.hash, tokenHash) && now - c.at < lifetime_;
    return match;
}

void CheckedTokens::remember(std::string_view account, std::string_view tokenHash, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto found = accounts_.find(std::string(account));
    if (found == accounts_.end()) {
        if (accounts_.size() >= maxAccounts_) forgetOld(now);
        found = accounts_.emplace(std::string(account), std::vector<Checked>{}).first;
    }
    std::vector<Checked>& tokens = found->second;
    std::erase_if(tokens, [&](const Checked& c) { return c.hash == tokenHash || now - c.at >= lifetime_; });
    if (tokens.size() >= kTokensPerAccount) tokens.erase(tokens.begin());
    tokens.push_back({std::string(tokenHash), now});
}

void CheckedTokens::forgetOld(Clock::time_point now) {
    std::erase_if(accounts_, [&](const auto& entry) {
        return std::none_of(entry.second.begin(), entry.second.end(),
                            [&](const Checked& c) { return now - c.at < lifetime_; });
    });
    if (accounts_.size() < maxAccounts_) return;
    // Every account was checked lately: the older half goes.
    std::vector<Clock::time_point> latest;
    latest.reserve(accounts_.size());
    for (const auto& [account, tokens] : accounts_) latest.push_back(tokens.back().at);
    auto middle = latest.begin() + static_cast<std::ptrdiff_t>(latest.size() / 2);
    std::nth_element(latest.begin(), middle, latest.end());
    const Clock::time_point cut = *middle;
    std::erase_if(accounts_, [&](const auto& entry) { return entry.second.back().at <= cut; });
}

}  // namespace engine::board
