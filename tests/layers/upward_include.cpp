// Compiled as part of the core layer by the layer check: the reaction list's model sits two
// layers above, so this include must not be found.
#include "client/reactions/reaction_list_model.h"
