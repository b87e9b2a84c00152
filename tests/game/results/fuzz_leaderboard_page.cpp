// Leaderboard pages come from a peer: any count, ranks, scores, names and failure
// code fill the panel's rows safely, and moving through them stays in bounds.
#include <cstdint>
#include <cstring>

#include "game/online/onlinerequests.h"
#include "game/results/results.h"

namespace {

// Reads little-endian words from the input; zeros once it runs out.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static gaOnline::Requests* requests = gaOnline::Requests::create();
    (void)requests;
    Reader in{data, size};
    elSSP<gaOnline::RacePointsLeaderboardPage> page(new gaOnline::RacePointsLeaderboardPage());
    const uint8_t flags = in.byte();
    const int32_t code = int32_t(in.word());
    auto* transaction = new gaOnline::WiiUTransaction(code);
    // Bit 0: the request finished well; otherwise it failed with the code.
    if (flags & 1) transaction->state = 0;
    page->transaction = transaction;
    page->rows.count = int32_t(in.word());
    for (elLeaderboardRow& row : page->rows.rows) {
        row.rank = int32_t(in.word());
        const uint32_t bits = in.word();
        std::memcpy(&row.score, &bits, sizeof bits);
        for (char& c : row.name) c = char(in.byte());
        row.isLocalUser = in.byte();
    }
    gaResults results;
    results.panel.valueKind = int32_t(flags >> 1) % 9;
    results.panel.imperialUnits = (flags & 0x20) != 0;
    results.panel.scrollOffset = int32_t(in.byte()) - 8;
    results.ownRankPage = page;
    results.allPage = page;
    results.friendsPage = page;
    results.showLeaderboardPage(page.get());
    // Then the panel's rows are moved through.
    while (in.at < in.size) {
        const uint8_t b = in.byte();
        results.navigateLeaderboard(uint32_t(b & 0xF) << 6);
    }
    return 0;
}
