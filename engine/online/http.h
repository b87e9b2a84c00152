// HTTP requests; platforms without them answer with a null transaction.
#pragma once
#include "engine/online/leaderboard.h"

class elNetworkHTTP {
public:
    virtual ~elNetworkHTTP() = default;
    virtual elNetworkLeaderboard::TransactionPtr& request(elNetworkLeaderboard::TransactionPtr& out, const char* url,
                                                          const char* body, int length, int flags) = 0;
};
