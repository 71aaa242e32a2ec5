#pragma once

#include "client/core/activity_log_state.h"
#include "client/core/catalogue_codes.h"
#include "client/core/change_poll_state.h"
#include "client/core/chat_session.h"
#include "client/core/connection_status.h"
#include "client/core/language.h"
#include "client/core/question_list.h"
#include "client/core/responses.h"
#include "client/core/scheduler.h"
#include "client/core/selection.h"
#include "client/core/settings.h"
#include "client/core/supplier_shown.h"
#include "client/core/window_command.h"
#include "client/core/window_places.h"

namespace qova {

// The core parts of the client's shared state (ClientState, in the network layer, holds
// them with the network's parts). Each part's header names the folder that writes it; the
// member names inside the parts are the names the whole client uses. Text is single-byte
// Windows-1252.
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
    qova::SupplierShown supplier;
    qova::Responses responses;
    qova::ChatSession chat;
    qova::CatalogueCodes catalogue;
};

}  // namespace qova
