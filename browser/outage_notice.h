#pragma once
// What the user is told when the database is out of reach: one message per action, in words of
// our own (the driver's English says nothing to a nurse), saying what to do. The next action
// tries the database again by itself, so no restart is asked for.

#include "platform/core/text.h"
#include "platform/core/transaction.h"

platform::Text outage_notice_text(platform::Outage outage, int query_timeout_seconds);

// From now on the transaction's outages reach the user as such a message box.
void install_outage_notice(platform::Transaction& transaction);
