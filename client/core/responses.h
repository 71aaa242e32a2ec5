#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace qova {

// The reactions and responses shown, and the offer being read. The reaction windows
// (reactions) are their one writer.
struct Responses {
    int ReactionLast = -1;  // index of the last reaction of CurrentQuestion
    std::vector<std::string> ResponseLines;
    std::array<std::string, 7> OfferFields{};
    std::string OfferReactionId;  // the reaction whose offer OfferFields hold
    bool OfferEdited = false;
    // The raw offer section last read for each reaction, by its ReactionId: store indexes
    // pass to another reaction when the service lists a new question first.
    std::map<std::string, std::string> OfferSections;
    // The follow-up typed in the response monitor and not sent, by the ReactionId of its
    // conversation, for the run: a monitor closed by something other than the member (a
    // language change, news, another window) gives it back when the conversation opens
    // again.
    std::map<std::string, std::string> FollowUpDrafts;
};

}  // namespace qova
