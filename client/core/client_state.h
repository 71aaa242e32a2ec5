#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/core/activity_log_state.h"
#include "client/core/catalogue_codes.h"
#include "client/core/change_poll_state.h"
#include "client/core/chat_session.h"
#include "client/core/connection_status.h"
#include "client/core/language.h"
#include "client/core/question_list.h"
#include "client/core/question_store.h"
#include "client/core/scheduler.h"
#include "client/core/selection.h"
#include "client/core/settings.h"
#include "client/core/supplier_shown.h"
#include "client/core/window_command.h"
#include "client/core/window_places.h"
#include "shared/text_table.h"

namespace qova {

// The core of the client's shared state (ClientState, in the network layer, holds it with
// the network's parts). Member names are the names the whole client uses for them. Text is
// single-byte Windows-1252.
struct CoreState {
    qova::Settings settings;

    qova::Language language;

    qova::ConnectionStatus status;

    qova::ActivityLogState log;

    qova::Scheduler scheduler;
    qova::WindowPlaces places;

    qova::ChangePollState changes;

    qova::QuestionList questions;

    qova::Selection selection;
    qova::CommandWords commands;
    std::string OfferReactionId;  // the reaction whose offer OfferFields hold
    std::vector<std::string> ResponseLines;
    std::array<std::string, 7> OfferFields{};
    int OfferEdited = 0;

    qova::SupplierShown supplier;

    qova::ChatSession chat;
    qova::CatalogueCodes catalogue;

    // Reactions and responses.
    int ReactionLast = -1;  // index of the last reaction of CurrentQuestion
    // The raw offer section last read for each reaction, by its ReactionId: store indexes
    // pass to another reaction when the service lists a new question first.
    std::map<std::string, std::string> OfferSections;
};

}  // namespace qova
