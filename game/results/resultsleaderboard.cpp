// The results screen's leaderboard panel: the score upload of a visit, the requests in
// their order (own entry, own-rank page or all page, all page, friends page), the
// three filters, scrolling, and what the rows and messages show.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/online/network.h"
#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/statemanager.h"
#include "game/results/results.h"
#include "game/results/resultsshared.h"
#include "game/results/resultvalues.h"
#include "game/save/savegame.h"

namespace {

constexpr float kOwnEntry[4] = {1.0f, 0.4235f, 0.0f, 1.0f};
constexpr const char* kFilterKeys[3] = {"pfilter_MyRank", "pfilter_All", "pfilter_FriendsOnly"};
// Page values of a failed request that have their own message.
constexpr int32_t kNoEntriesCodes[] = {-3, -2147310574, 1};
constexpr int32_t kNotOnBoard = -4;
// A name read from a page is cut to this many characters.
constexpr size_t kNameLength = 63;

bool inHotSeat() {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    return hotSeat && hotSeat->active;
}

void setColour(gaResults::LeaderboardText& text, const float* colour) { std::copy(colour, colour + 4, text.colour); }

elNetworkLeaderboard* leaderboardService() {
    elNetwork* network = elNetwork::instance();
    return network ? network->getLeaderboard() : nullptr;
}

// Finished or failed: only such a transaction is read.
bool isDone(elNetworkLeaderboard::Transaction* t) { return t && (t->isFinished() || t->hasFailed()); }

// Tenths, then half a hundredth so the board's thousandths never round down a digit.
float roundedTenths(float t) { return std::floor((t + 0.05f) * 10.0f) / 10.0f + 0.005f; }

}  // namespace

void gaResults::checkOnline() {
    elNetworkLeaderboard* service = leaderboardService();
    panel.online = !inHotSeat() && service && service->isStatsReady();
}

bool gaResults::leaderboardScore(float& score) {
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t type = setup ? setup->eventType() : -1;
    const float t = float(timeBonus) + targetValue;
    if (failed || t == 0.0f) return false;
    if (type == 10) {
        if (targetValue != 1.0f) return false;
        // The pre-results already counted this win into the list: its first value is
        // the number of wins, posted as it stands.
        gaSaveGame* save = gaSaveGame::instance();
        const int32_t slot = setup->event.eventIndex;
        float wins = 0.0f;
        if (save && slot >= 0 && slot < gaSaveGameChunkHighScores::kSlots) {
            const float first = save->highScores.entries[slot][0].score;
            wins = first == gaSaveGameChunkHighScores::kEmpty ? 0.0f : first;
        }
        score = wins;
        return true;
    }
    switch (type) {
    case 0:
        score = std::floor(t) + 0.005f;
        targetValue = std::floor(targetValue) + 0.005f;
        break;
    case 1: case 2: case 4: case 5: case 7: case 19: case 21: case 22: case 27: case 28:
        score = t / 100.0f;
        break;
    case 14:
        if (targetValue == -777.0f) return false;
        [[fallthrough]];
    case 3: case 6: case 16: case 17: case 25: case 29: case 30: case 31:
        score = roundedTenths(t);
        targetValue = roundedTenths(targetValue);
        break;
    default:
        score = t;
        break;
    }
    // A higher score is always better on the board.
    if (lowerIsBetter) score = 10000.0f - score;
    return true;
}

void gaResults::uploadScore() {
    if (!panel.online) return;
    float score = 0.0f;
    if (!leaderboardScore(score)) return;
    if (gaOnline::Requests* requests = gaOnline::Requests::instance())
        uploadRequest = gaOnline::uploadEventScore(*requests, score);
    filter = kFilterAll;
    ownRank = -1;
    panel.scrollOffset = 0;
    panel.selectedRow = 0;
    refreshNeeded = true;
    pumpLeaderboardRequests();
}

void gaResults::pumpLeaderboardRequests() {
    if (!panel.online) return;
    // 1. The upload goes first; it is let go once it is done.
    if (uploadRequest) {
        if (isDone(uploadRequest.get())) uploadRequest.reset();
        return;
    }
    // Every page is there: nothing is left to ask.
    if (ownRankPage && allPage && friendsPage) return;
    // 2. One request at a time.
    gaOnline::Requests* requests = gaOnline::Requests::instance();
    if (requests && !requests->isIdle()) return;
    // 3. The pages.
    if (ownRank > 0 || rankRequest) {
        if (!ownRankPage && isDone(rankRequest.get())) {
            if (rankRequest->hasFailed()) {
                // The own-rank filter shows the failure; the all page comes next.
                ownRank = -1;
                ownRankPage = new gaOnline::RacePointsLeaderboardPage();
                ownRankPage->transaction = new gaOnline::WiiUTransaction(rankRequest->getValue());
                allPage = gaOnline::requestLeaderboardPage(nullptr, 1, false);
            } else {
                ownRankPage = gaOnline::requestLeaderboardPage(nullptr, ownRank < 3 ? 1 : ownRank - 2, false);
            }
        } else if (allPage && !friendsPage) {
            friendsPage = gaOnline::requestLeaderboardPage(nullptr, 0, true);
        } else if (!allPage) {
            allPage = gaOnline::requestLeaderboardPage(nullptr, 1, false);
        }
        return;
    }
    // 4. The player's own entry.
    rankRequest = gaOnline::requestLeaderboardUserRank(nullptr, &ownRank);
    // An event without a board of its own gets no request: rather than wait
    // for an answer that never comes, every filter shows an empty page.
    if (!rankRequest && gaOnline::getLeaderboardId(gaOnline::currentEventName()) == -1)
        for (elSSP<gaOnline::RacePointsLeaderboardPage>* page : {&ownRankPage, &allPage, &friendsPage}) {
            *page = new gaOnline::RacePointsLeaderboardPage();
            (*page)->transaction = new gaOnline::WiiUTransaction(kNoEntriesCodes[0]);
        }
}

void gaResults::refreshLeaderboardPanel() {
    if (inHotSeat()) return;
    pumpLeaderboardRequests();
    gaOnline::RacePointsLeaderboardPage* page = nullptr;
    switch (filter) {
    case kFilterOwnRank: page = ownRankPage.get(); break;
    case kFilterAll: page = allPage.get(); break;
    default: page = friendsPage.get(); break;
    }
    if (!page || !isDone(page->transaction.get())) return;
    panel.ready = true;
    showLeaderboardPage(page);
    refreshNeeded = false;
}

void gaResults::showLeaderboardPage(gaOnline::RacePointsLeaderboardPage* page) {
    if (!page || !page->transaction) return;
    if (panel.rows.size() < size_t(kPanelRows)) panel.rows.resize(kPanelRows);
    elNetworkLeaderboard::Transaction& request = *page->transaction;
    if (request.hasFailed() && request.getValue() != 0) {
        panel.highlightAlpha = panel.highlightSecondAlpha = 0.0f;
        for (LeaderboardRow& row : panel.rows) row.score.text = row.name.text = row.rank.text = "";
        if (!inHotSeat()) {
            const int32_t code = request.getValue();
            const char* key = "failedToReadRank";
            if (std::find(std::begin(kNoEntriesCodes), std::end(kNoEntriesCodes), code) != std::end(kNoEntriesCodes))
                key = "pageHasNoEntries";
            else if (code == kNotOnBoard)
                key = "playerNotOnBoard";
            panel.rows[2].name.text = resultsText(key);
        }
        return;
    }
    if (!request.isFinished()) return;
    const float* tint = driverTint();
    for (LeaderboardRow& row : panel.rows) {
        row.score.text = row.name.text = row.rank.text = "";
        setColour(row.score, tint);
        setColour(row.name, tint);
        setColour(row.rank, tint);
    }
    // The page comes from a peer: at most ten entries whatever its count says.
    const int32_t entries = std::clamp(page->rows.count, 0, kLeaderboardPageRows);
    const int32_t rows = int32_t(panel.rows.size());
    if (entries - panel.scrollOffset < rows) panel.scrollOffset = std::max(0, entries - rows);
    panel.highlightAlpha = 1.0f;
    panel.maxSelectableRow = std::min(entries - 1, kPanelRows - 1);
    for (int32_t i = 0; i < rows && i < entries; ++i) {
        const int32_t at = panel.scrollOffset + i;
        if (at < 0 || at >= entries) break;
        const elLeaderboardRow& entry = page->rows.rows[at];
        LeaderboardRow& row = panel.rows[size_t(i)];
        char text[32];
        std::snprintf(text, sizeof text, "%d", int(std::max(entry.rank, 1)));
        row.rank.text = text;
        row.name.text.assign(entry.name, strnlen(entry.name, kNameLength));
        row.score.text = formatResultValue(panel.valueKind, entry.score, panel.imperialUnits, true);
        if (entry.isLocalUser) {
            setColour(row.score, kOwnEntry);
            setColour(row.name, kOwnEntry);
            setColour(row.rank, kOwnEntry);
            if (gaStateManager::traceChanges)
                std::fprintf(stderr, "pelmar: results leaderboard own row rank %s score %s raw %.3f\n",
                             row.rank.text.c_str(), row.score.text.c_str(), double(entry.score));
        }
    }
}

void gaResults::setLeaderboardFilter(int32_t newFilter) {
    if (inHotSeat()) return;
    if (panel.rows.size() < size_t(kPanelRows)) panel.rows.resize(kPanelRows);
    filter = newFilter;
    panel.filterLabel.text = resultsText(kFilterKeys[newFilter >= 0 && newFilter < 3 ? newFilter : 0]);
    const float* tint = driverTint();
    for (LeaderboardRow& row : panel.rows) {
        row.name.text = "";
        row.rank.text = row.score.text = "--";
        setColour(row.score, tint);
        setColour(row.name, tint);
        setColour(row.rank, tint);
    }
    panel.highlightAlpha = panel.highlightSecondAlpha = 0.0f;
    if (!panel.online)
        panel.rows[2].name.text = resultsText("leaderboardNotOnline");
    else if (!panel.ready)
        panel.rows[2].name.text = resultsText("leaderboardWait");
}

void gaResults::navigateLeaderboard(uint32_t pressed) {
    if (inHotSeat()) return;
    const int32_t oldFilter = filter;
    const int32_t oldOffset = panel.scrollOffset;
    int32_t next = filter;
    if (pressed & kLeftButton) {
        panel.selectedRow = 0;
        --next;
        panel.arrowAlpha[0] = 1.0f;
    }
    if (pressed & kRightButton) {
        panel.selectedRow = 0;
        ++next;
        panel.arrowAlpha[1] = 1.0f;
    }
    if (next < 0) next = 2;
    if (next > 2) next = 0;
    filter = next;
    if (pressed & kUpButton) {
        if (panel.selectedRow == 0 && panel.scrollOffset >= 1)
            --panel.scrollOffset;
        else if (panel.selectedRow > 0)
            --panel.selectedRow;
        panel.arrowAlpha[2] = 1.0f;
    }
    if (pressed & kDownButton) {
        if (panel.selectedRow == kPanelRows - 1)
            ++panel.scrollOffset;
        else
            ++panel.selectedRow;
        panel.arrowAlpha[3] = 1.0f;
    }
    if (panel.maxSelectableRow >= 0 && panel.selectedRow > panel.maxSelectableRow)
        panel.selectedRow = panel.maxSelectableRow;
    // Every step through the filters or the rows clicks once.
    if (pressed & (kLeftButton | kRightButton | kUpButton | kDownButton)) playSound(menuSound(kCycleSound));
    if (filter != oldFilter || panel.scrollOffset != oldOffset) {
        setLeaderboardFilter(filter);
        refreshNeeded = true;
        refreshLeaderboardPanel();
    }
}

void gaResults::updateLeaderboardArrows(float frameTime) {
    for (float& alpha : panel.arrowAlpha)
        if (alpha > 0.5f) alpha = std::max(0.5f, alpha - 2.0f * frameTime);
}

void gaResults::releaseLeaderboard() {
    for (auto* page : {&ownRankPage, &allPage, &friendsPage}) page->reset();
    // The rank request writes into this state: it must not once it is let go.
    if (rankRequest) rankRequest->dropTargets();
    rankRequest.reset();
    uploadRequest.reset();
    ownRank = -1;
    refreshNeeded = false;
    panel.ready = false;
    if (gaOnline::Requests* requests = gaOnline::Requests::instance()) requests->cancel();
}
