// The event select's leaderboard view: the camera turns to the board, the
// three lists (my rank, all, friends) are asked for one request at a time,
// and the player moves through the rows and pages.
#include <algorithm>

#include "engine/online/network.h"
#include "engine/ui/stringmanager.h"
#include "game/audio/audiomanager.h"
#include "game/camera/camerasplined.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/ui/keyprompts.h"

namespace {

constexpr const char* kFilterKeys[3] = {"pfilter_MyRank", "pfilter_All", "pfilter_FriendsOnly"};

// Yields null when there is no network instance, so every caller must check the result before
// asking it anything.
elNetworkLeaderboard* boards() {
    elNetwork* network = elNetwork::instance();
    return network ? network->getLeaderboard() : nullptr;
}

// A page counts as ready to show once it exists, has a transaction, and that transaction has
// either finished or failed; a page still in flight returns false.
bool finishedOrFailed(const elSSP<gaOnline::RacePointsLeaderboardPage>& page) {
    return page && page->transaction && (page->transaction->isFinished() || page->transaction->hasFailed());
}

// A missing camera or a path end of zero or less gives 0, which the cross-fade uses to avoid
// dividing by the end frame.
float pathEnd(const gaCameraSplined* camera) { return camera && camera->endFrame > 0.0f ? camera->endFrame : 0.0f; }

}  // namespace

// Names the event the board was opened for (boardPage, boardEvent), not the one currently
// selected; no event or an invalid name gives an empty string.
const char* gaEnvironmentSelect::boardEventName() const {
    const gaEventInfo* event = eventAt(boardPage, boardEvent);
    return event && event->eventName.isValid() ? event->eventName.c_str() : "";
}

// Online counts as available only when the leaderboard service exists and has received its stats.
void gaEnvironmentSelect::refreshOnlineState() {
    elNetworkLeaderboard* board = boards();
    onlineAvailable = board && board->isStatsReceived() ? 1 : 0;
}

// Also refreshes the online flag as a side effect; the board is offered when the selected event
// maps to a leaderboard id other than -1.
bool gaEnvironmentSelect::isLeaderboardAvailable() {
    refreshOnlineState();
    const gaEventInfo* event = eventAt(page, eventIndex);
    return event && gaOnline::getLeaderboardId(event->eventName.c_str()) != -1;
}

// Without a string manager the text falls back to a single space; keyboard mode wraps the label
// with the leaderboard key's prompt.
void gaEnvironmentSelect::setTextKeyWithPrompts(const char* key, elUIItemText* item) {
    if (!item) return;
    const elStringManager* strings = elStringManager::instance();
    const char* text = strings ? strings->getText(key) : " ";
    // The label names the key that changes the filter: the leaderboard's.
    item->setText(isKeyboardPromptMode() ? formatKeyPrompt(text, kButtonLeaderboard) : text);
}

// Drives the camera toward the end of its path; handleLeaderboardInput then cross-fades each frame
// until the camera arrives and switches to BoardBrowse.
void gaEnvironmentSelect::openLeaderboard() {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuConfirmSound();
    mode = Leaderboard;
    leaderboardStep = CameraIn;
    setAllPromptsVisible(false);
    if (camera) {
        camera->finished = false;
        camera->targetFrame = pathEnd(camera);
    }
    // Cached requests and pages are dropped only when the board now opens for a different event,
    // so reopening the same event reuses what was already fetched.
    if (boardPage != page || boardEvent != eventIndex) resetLeaderboardView();
    leaderboardFilter = 0;
    setTextKeyWithPrompts(kFilterKeys[0], filterLabel.get());
    boardPage = page;
    boardEvent = eventIndex;
    // The title is taken from the wrapped page's entry and set only for an event index inside the
    // page.
    const int32_t p = wrapPage(page);
    if (panel.headerTexts[LeaderboardPanel::kTitleText] && eventIndex >= 0 && eventIndex < kEventsPerPage)
        panel.headerTexts[LeaderboardPanel::kTitleText]->setText(entries[p][eventIndex].title);
    panel.nameValueColumn(eventAt(page, eventIndex));
    // Hides sprite places 25 to 27, which are the left arrow's second look and both right-arrow
    // looks.
    for (int i = 25; i < 28; ++i)
        if (panel.sprites[i]) panel.sprites[i]->setVisible(false);
    // The panel shows its waiting state first; the refresh below replaces it only if the page is
    // already finished or failed.
    panel.beginWait(leaderboardFilter);
    needsRefresh = 1;
    refreshLeaderboardPage();
}

// Sends the camera back to frame 0; the CameraOut step in handleLeaderboardInput restores the
// detail view once it gets there.
void gaEnvironmentSelect::closeLeaderboard() {
    if (camera) {
        camera->finished = false;
        camera->targetFrame = 0.0f;
    }
    leaderboardStep = CameraOut;
    setBackPromptVisible(false);
}

// While browsing, losing the connection closes the board; in any other step, being online after
// sign-in opens it.
void gaEnvironmentSelect::onSignInReturn() {
    refreshOnlineState();
    if (leaderboardStep == BoardBrowse) {
        if (!onlineAvailable) closeLeaderboard();
    } else if (onlineAvailable) {
        openLeaderboard();
    }
}

void gaEnvironmentSelect::handleLeaderboardInput() {
    // Alpha follows camera progress, frame divided by end, clamped to 0..1; for example frame 30
    // of 60 gives t 0.5, so the vehicles and the board are both half visible.
    auto crossFade = [this] {
        const float end = pathEnd(camera);
        float t = camera && end > 0.0f ? camera->frame / end : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        if (vehicleGroup) vehicleGroup->colour[3] = 1.0f - t;
        if (leaderboardGroup) leaderboardGroup->colour[3] = t;
        panel.followGroupAlpha(t);
    };
    switch (leaderboardStep) {
    case CameraIn:
        if (!camera || camera->isAtEnd()) {
            if (vehicleGroup) vehicleGroup->colour[3] = 0.0f;
            if (leaderboardGroup) leaderboardGroup->colour[3] = 1.0f;
            panel.followGroupAlpha(1.0f);
            leaderboardStep = BoardBrowse;
            setBackPromptVisible(true);
        } else {
            crossFade();
        }
        return;
    case CameraOut:
        if (!camera || camera->isAtEnd()) {
            if (vehicleGroup) vehicleGroup->colour[3] = 1.0f;
            if (leaderboardGroup) leaderboardGroup->colour[3] = 0.0f;
            panel.followGroupAlpha(0.0f);
            // The camera counts as back within a frame of the path's start:
            // it is put exactly there, or the menu would stay seen from a
            // little along the path, turned.
            if (camera) camera->frame = camera->targetFrame;
            mode = Detail;
            leaderboardStep = NotShown;
            setAllPromptsVisible(true);
            panel.ownRowIndex = -1;
            panel.clearHighlight();
        } else {
            crossFade();
        }
        return;
    case BoardBrowse: break;
    case NotShown: return;
    }
    if (back) {
        closeLeaderboard();
        return;
    }
    gaOnline::Requests* requests = gaOnline::Requests::instance();
    if (onlineAvailable && requests && requests->online) refreshOnlineState();
    if (needsRefresh) refreshLeaderboardPage();
    if (leaderboardPressed) {
        // Cycles through my rank, all and friends (0, 1, 2, then back to 0), resetting the
        // highlight and scroll and waiting for that list's page.
        leaderboardFilter = (leaderboardFilter + 1) % 3;
        setTextKeyWithPrompts(kFilterKeys[leaderboardFilter], filterLabel.get());
        panel.ownRowIndex = -1;
        panel.clearHighlight();
        panel.autoScrolled = 0;
        panel.scroll = 0;
        panel.highlightedRow = 0;
        panel.beginWait(leaderboardFilter);
        needsRefresh = 1;
        refreshLeaderboardPage();
    }
    // No movement while a page is pending, while the repeat timer runs, or without up or down.
    if (needsRefresh || repeatTimer > 0.0f || (!up && !down)) return;
    repeatTimer = kRepeatSeconds;
    const int32_t row = panel.highlightedRow, scroll = panel.scroll;
    int32_t newRow = row, newScroll = scroll;
    if (up) {
        // Up on the top row scrolls back one page if possible, and down on the last row scrolls
        // forward with no upper bound; otherwise only the highlighted row moves.
        if (row == 0 && scroll > 0) --newScroll;
        else if (row > 0) --newRow;
    } else if (down) {
        if (row == LeaderboardPanel::kRows - 1) ++newScroll;
        else ++newRow;
    }
    // Keeps the highlight within the rows the page filled; with lastRow 3, down from row 3 gives
    // 4, clamped back to 3, so nothing changes.
    newRow = std::min(newRow, std::max(panel.lastRow, 0));
    if (newRow != row) {
        panel.clearHighlight();
        panel.highlightRow(newRow);
    }
    if (newScroll != scroll) {
        panel.scroll = newScroll;
        panel.beginWait(leaderboardFilter);
        needsRefresh = 1;
        refreshLeaderboardPage();
    }
}

// Issues at most one request per call, in order: own rank, my-rank page, all page, friends page;
// each step waits for the previous one to finish.
void gaEnvironmentSelect::requestLeaderboardData() {
    const char* name = boardEventName();
    gaOnline::Requests::instance();
    if (ownRank <= 0 && !rankRequest) {
        rankRequest = gaOnline::requestLeaderboardUserRank(name, &ownRank);
        return;
    }
    const bool rankDone = rankRequest && (rankRequest->isFinished() || rankRequest->hasFailed());
    if (!myRankPage && (rankDone || ownRank > 0)) {
        if (rankRequest && rankRequest->hasFailed()) {
            ownRank = -1;
            myRankPage = new gaOnline::RacePointsLeaderboardPage();
            elSSP<gaOnline::WiiUTransaction> failed(new gaOnline::WiiUTransaction(rankRequest->getValue()));
            failed->state = 1;
            myRankPage->transaction = failed;
            allPage = gaOnline::requestLeaderboardPage(name, 1, false);
        } else {
            myRankPage = gaOnline::requestLeaderboardPage(name, 1, false);
        }
        return;
    }
    if (!allPage && myRankPage && myRankPage->transaction && myRankPage->transaction->isFinished()) {
        allPage = gaOnline::requestLeaderboardPage(name, 1, false);
        return;
    }
    if (!friendsPage && allPage && allPage->transaction && allPage->transaction->isFinished())
        friendsPage = gaOnline::requestLeaderboardPage(name, 0, true);
}

void gaEnvironmentSelect::resetLeaderboardView() {
    rankRequest.reset();
    myRankPage.reset();
    allPage.reset();
    friendsPage.reset();
    ownRank = -1;
    leaderboardFilter = 0;
    panel.clearHighlight();
    panel.hideStatus = 0;
    panel.hideStatusText();
    panel.highlightedRow = 0;
    panel.scroll = 0;
    panel.autoScrolled = 0;
}

void gaEnvironmentSelect::refreshLeaderboardPage() {
    // Once the service reports itself disabled the flag stays set, and no further requests are
    // made.
    if (leaderboardDisabled) return;
    if (elNetworkLeaderboard* board = boards(); board && board->isServiceDisabled()) {
        leaderboardDisabled = 1;
        return;
    }
    requestLeaderboardData();
    // The filter chooses the page: 0 is my rank, 1 is all and 2 is friends.
    const elSSP<gaOnline::RacePointsLeaderboardPage>& shown =
        leaderboardFilter == 0 ? myRankPage : leaderboardFilter == 1 ? allPage : friendsPage;
    if (!finishedOrFailed(shown)) return;
    panel.showPage(shown, eventAt(boardPage, boardEvent));
    // needsRefresh stays set until the chosen page is shown, so each frame of
    // handleLeaderboardInput retries this call.
    needsRefresh = 0;
}
