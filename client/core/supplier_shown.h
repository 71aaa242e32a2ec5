#pragma once

#include <string>

namespace qova {

// The supplier the response monitor (reactions) last showed, its one writer; the offer
// form reads it.
struct SupplierShown {
    std::string SupplierName;
    std::string SupplierEmail;
    std::string SupplierHomePage;
};

}  // namespace qova
